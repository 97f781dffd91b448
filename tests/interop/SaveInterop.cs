// Writes and reads the key-value store's save file with the runtime's own BinaryFormatter, so
// the C++ reader and writer can be checked against it.
//
// Build: mcs -out:Assembly-CSharp.exe SaveInterop.cs   (the assembly name the save file carries)
//
//   write LINES OUT           apply LINES to a new store, serialise it to OUT
//   read SAV                  deserialise SAV, print its entries sorted by key (UTF-8 bytes)
//   writehex LINES OUT [intern]  the same with hex-encoded lines; "intern" makes equal
//                             strings one object, as literals in game code are
//   readhex SAV
//
// Lines are TYPE<TAB>KEY<TAB>VALUE with TYPE int, float, string or null; "delete<TAB>KEY" and
// "clear" change the store too. Plain lines carry floats in round-trip format ("R"); hex lines
// carry keys and texts as hex UTF-8 and floats as the hex of their 32 bits.
// Exit status: 0, or 2 with the runtime's message on stderr when a file cannot be read.

using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class SteamCloudPrefs
{
    public Dictionary<string, object> dict = new Dictionary<string, object>();
}

static class SaveInterop
{
    static readonly UTF8Encoding Utf8 = new UTF8Encoding(false, true);

    static string FromHex(string hex)
    {
        var bytes = new byte[hex.Length / 2];
        for (int i = 0; i < bytes.Length; i++)
            bytes[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return Utf8.GetString(bytes);
    }

    static string ToHex(string text)
    {
        var sb = new StringBuilder();
        foreach (byte b in Utf8.GetBytes(text))
            sb.Append(b.ToString("x2"));
        return sb.ToString();
    }

    static int CompareUtf8(string a, string b)
    {
        byte[] x = Utf8.GetBytes(a), y = Utf8.GetBytes(b);
        for (int i = 0; i < Math.Min(x.Length, y.Length); i++)
            if (x[i] != y[i]) return x[i].CompareTo(y[i]);
        return x.Length.CompareTo(y.Length);
    }

    static void Apply(Dictionary<string, object> dict, string[] lines, bool hex, bool intern)
    {
        Func<string, string> text = s => {
            string t = hex ? FromHex(s) : s;
            return intern ? String.Intern(t) : t;
        };
        foreach (string line in lines)
        {
            if (line.Length == 0) continue;
            string[] f = line.Split('\t');
            switch (f[0])
            {
                case "int": dict[text(f[1])] = int.Parse(f[2], CultureInfo.InvariantCulture); break;
                case "float":
                    dict[text(f[1])] = hex
                        ? BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(f[2], 16)), 0)
                        : float.Parse(f[2], CultureInfo.InvariantCulture);
                    break;
                case "string": dict[text(f[1])] = text(f[2]); break;
                case "null": dict[text(f[1])] = null; break;
                case "delete": dict.Remove(text(f[1])); break;
                case "clear": dict.Clear(); break;
                default: throw new ArgumentException("bad line: " + line);
            }
        }
    }

    static string Line(string key, object value, bool hex)
    {
        string k = hex ? ToHex(key) : key;
        if (value == null) return "null\t" + k + "\t";
        if (value is int) return "int\t" + k + "\t" + ((int)value).ToString(CultureInfo.InvariantCulture);
        if (value is float)
            return "float\t" + k + "\t" + (hex
                ? BitConverter.ToUInt32(BitConverter.GetBytes((float)value), 0).ToString("x8")
                : ((float)value).ToString("R", CultureInfo.InvariantCulture));
        if (value is string) return "string\t" + k + "\t" + (hex ? ToHex((string)value) : (string)value);
        return "other\t" + k + "\t" + value.GetType().FullName;
    }

    static int Main(string[] args)
    {
        string mode = args.Length > 0 ? args[0] : "";
        bool hex = mode.EndsWith("hex");
        if ((mode == "write" || mode == "writehex") && args.Length >= 3)
        {
            var prefs = new SteamCloudPrefs();
            Apply(prefs.dict, File.ReadAllText(args[1], Utf8).Split('\n'), hex,
                  args.Length > 3 && args[3] == "intern");
            using (var file = File.Create(args[2]))
                new BinaryFormatter().Serialize(file, prefs);
            return 0;
        }
        if ((mode == "read" || mode == "readhex") && args.Length == 2)
        {
            SteamCloudPrefs prefs;
            try
            {
                using (var file = File.OpenRead(args[1]))
                    prefs = (SteamCloudPrefs)new BinaryFormatter().Deserialize(file);
            }
            catch (Exception e)
            {
                Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
                return 2;
            }
            if (prefs == null || prefs.dict == null)
            {
                Console.Error.WriteLine("no dict");
                return 2;
            }
            var keys = new List<string>(prefs.dict.Keys);
            keys.Sort(CompareUtf8);
            using (var output = new StreamWriter(Console.OpenStandardOutput(), Utf8))
                foreach (string key in keys)
                    output.Write(Line(key, prefs.dict[key], hex) + "\n");
            return 0;
        }
        Console.Error.WriteLine("usage: write LINES OUT | read SAV | writehex LINES OUT [intern] | readhex SAV");
        return 1;
    }
}
