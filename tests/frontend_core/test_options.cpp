/*
 * Checks how command-line arguments become an Options value. ParseOptions takes the arguments
 * without a program name and returns the options with an exit code and a message. An unset exit
 * code means the program should go on, zero that it ends normally after the help text, and any
 * other value that an argument was refused. The tests look at the exit code first, since the
 * options matter only when it is unset.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace frontend {
namespace {

using game::GameMode;
using game::desktop::AdTiming;

TEST(Options, DefaultsOpenAWindowAndTheStartUpScene) {
    ParsedOptions p = ParseOptions(std::vector<std::string>{});
    ASSERT_FALSE(p.exitCode);
    const Options& o = p.options;
    // Seed, mode, frames and levels test false when not given, which keeps "not asked for" apart
    // from a chosen value.
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.mode);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.levels);
    EXPECT_FALSE(o.verbose);
    EXPECT_EQ(o.channel, "desktop");
    EXPECT_EQ(o.ads, AdTiming::normal);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
}

TEST(Options, EveryOptionIsTakenIn) {
    // Flags without a value stand between options that take one. If --headless swallowed its
    // neighbour, --frames would be lost and 90 left over.
    ParsedOptions p = ParseOptions(std::vector<std::string>{
        "--seed",   "42",           "--data-dir", "/tmp/x",        "--channel",  "appstore",
        "--ads",    "instant",      "--mode",     "TimeChallenge", "--headless", "--frames",
        "90",       "--screenshot", "s.png",      "--autoplay",    "--levels",   "3",
        "--report", "r.json",       "--size",     "1600x900",      "--verbose",  "--level-data",
        "l.json",   "--draw-every", "10"});
    ASSERT_FALSE(p.exitCode) << p.message;
    const Options& o = p.options;
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.levelData, "l.json");
    EXPECT_EQ(o.channel, "appstore");
    EXPECT_EQ(o.ads, AdTiming::instant);
    EXPECT_EQ(o.mode, GameMode::TimeChallenge);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 90u);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 3);
    EXPECT_EQ(o.report, "r.json");
    // The single argument "1600x900" is split into both fields.
    EXPECT_EQ(o.width, 1600);
    EXPECT_EQ(o.height, 900);
    EXPECT_TRUE(o.verbose);
    // Filled by --draw-every; the field's name differs from the option's.
    EXPECT_EQ(o.headlessDrawEvery, 10);
}

// Goes through the accepted spellings one at a time, each in a fresh parse, so no result can be
// left over from the one before.
TEST(Options, EveryModeNameAndAdTiming) {
    const std::pair<const char*, GameMode> modes[] = {
        {"ClassicEasy", GameMode::ClassicEasy}, {"ClassicMedium", GameMode::ClassicMedium},
        {"ClassicHard", GameMode::ClassicHard}, {"NoMistake", GameMode::NoMistake},
        {"Explosion", GameMode::Explosion},     {"TimeChallenge", GameMode::TimeChallenge}};
    for (auto [name, mode] : modes) {
        ParsedOptions p = ParseOptions(std::vector<std::string>{"--mode", name});
        ASSERT_FALSE(p.exitCode) << name;
        EXPECT_EQ(p.options.mode, mode) << name;
    }
    const std::pair<const char*, AdTiming> ads[] = {{"instant", AdTiming::instant},
                                                    {"normal", AdTiming::normal},
                                                    {"never", AdTiming::never},
                                                    {"fail", AdTiming::fail}};
    for (auto [name, timing] : ads) {
        ParsedOptions p = ParseOptions(std::vector<std::string>{"--ads", name});
        ASSERT_FALSE(p.exitCode) << name;
        EXPECT_EQ(p.options.ads, timing) << name;
    }
}

TEST(Options, BadValuesEndTheProgramWithAMessage) {
    // Each inner list is a command line of its own. They cover unknown names, wrong case, a
    // negative seed, zero counts, text for a number and a size with no height. "10x10" has the
    // right form and is refused for its value.
    const std::vector<std::vector<std::string>> bad = {
        {"--mode", "Gravity"},  // no mode of its own
        {"--mode", "classiceasy"}, {"--ads", "sometimes"}, {"--seed", "-3"},
        {"--frames", "0"},         {"--levels", "many"},   {"--size", "1280"},
        {"--size", "10x10"},       {"--no-such-option"},   {"--draw-every", "0"},
    };
    for (const auto& args : bad) {
        ParsedOptions p = ParseOptions(args);
        // Has to stop the test on failure, because the next line dereferences the exit code.
        ASSERT_TRUE(p.exitCode) << args[0];
        EXPECT_NE(*p.exitCode, 0) << args[0];
        EXPECT_FALSE(p.message.empty()) << args[0];
    }
}

// Help ends the program by the same route as a bad value, with the text in the message, but its
// code is 0.
TEST(Options, HelpListsTheOptions) {
    ParsedOptions p = ParseOptions(std::vector<std::string>{"--help"});
    ASSERT_TRUE(p.exitCode);
    EXPECT_EQ(*p.exitCode, 0);
    for (const char* name : {"--seed", "--data-dir", "--channel", "--ads", "--mode", "--headless",
                             "--frames", "--screenshot", "--autoplay", "--levels", "--report"})
        EXPECT_NE(p.message.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace frontend
