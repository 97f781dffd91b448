/*
 * Carries advert, consent, store and channel calls out to a Java class and routes the text
 * messages that come back to the handlers declared in Awake. An advert call parks its callback in
 * a slot for its advert kind, and onAdCallBack later parses "type#state" and runs whatever that
 * slot then holds. Awake must run on the surviving object first, since it sets the shared instance
 * and registers the message names. The rest is independent of adverts: an HTTP post run as a
 * coroutine, Base64 over an optional iconv conversion, and a one-track music player.
 */
#include "game/services/orvane_sdk_manager.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <system_error>

#include "engine/platform/http.h"

namespace game {
namespace {

constexpr float kSplashDelay = 2;  // scaled seconds after the start-up report

// Accepts a piece only if the whole of it is one number in int range. from_chars takes a leading
// minus but no plus sign or leading space, and stops at the first foreign character, so "12x"
// fails because ptr falls short of end.
std::optional<int> StrictInt(std::string_view piece) {
    int value = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    if (piece.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise widen with its high bits set and corrupt the neighbouring bytes in n.
    auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left gives 8 bits, spread over two characters with the low four bits zero: "M"
    // (0x4D) gives indexes 19 and 16, so "TQ==".
    if (rest == 1) {
        const uint32_t n = at(i) << 16;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        // Two bytes left give 16 bits over three characters: "Ma" gives indexes 19, 22 and 4, so
        // "TWE=".
        const uint32_t n = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += '=';
    }
    return out;
}

// The converter's name for an encoding. The generic names of the wide encodings mean their
// little-endian bytes with no byte-order mark: iconv would lead with a mark.
std::string ConverterName(const std::string& encoding) {
    std::string lower;
    for (char ch : encoding)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Only these comparisons ignore case; any other name goes to iconv exactly as the caller
    // spelled it.
    if (lower == "utf-16" || lower == "unicode") return "UTF-16LE";
    if (lower == "utf-32") return "UTF-32LE";
    return encoding;
}

// UTF-8 text in the named encoding; nullopt when the encoding is unknown or the text cannot be
// represented in it.
std::optional<std::string> FromUtf8(const std::string& encoding, const std::string& text) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open(ConverterName(encoding).c_str(), "UTF-8");
    // (iconv_t)-1 is how iconv_open reports failure.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1))) return std::nullopt;
    // A starting size, not a limit: the loop doubles the buffer whenever iconv runs out of room.
    std::string out(text.size() * 4 + 16, '\0');
    std::string input = text;  // iconv wants a mutable input pointer
    char* in = input.data();
    size_t inLeft = input.size();
    size_t used = 0;
    bool ok = true;
    // A final call with no input flushes the shift state of stateful encodings.
    for (bool flushing = false;;) {
        // Recomputed on each pass, because the resize below may move the buffer.
        char* o = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &o, &outLeft)
                            : iconv(cd, &in, &inLeft, &o, &outLeft);
        // Taken before the error check: on E2BIG iconv has already written part of the output and
        // advanced in and inLeft, so the next pass resumes where this one stopped.
        used = static_cast<size_t>(o - out.data());
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // Any other error means a malformed or cut-off sequence, or a character the target
            // cannot hold. The loop still leaves through iconv_close, so the descriptor is
            // released.
            ok = false;
            break;
        }
        if (flushing) break;
        // Input is used up, so the next pass flushes. Empty text takes this route too and yields
        // an empty string, not nullopt.
        if (inLeft == 0) flushing = true;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(used);
    return out;
}

}  // namespace

OrvaneSdkManager* OrvaneSdkManager::instance = nullptr;
engine::AndroidJavaClass OrvaneSdkManager::appJavaBridge{OrvaneSdkManager::kJavaClass};

void OrvaneSdkManager::Awake() {
    appJavaBridge = engine::AndroidJavaClass(kJavaClass);
    if (instance && instance != this) {
        // A scene holding a bridge was loaded again. Switched off at once, the copy can never be
        // the object that a message by name reaches before its removal at the end of the frame.
        gameObject().SetActive(false);
        gameObject().engine().Destroy(gameObject());
        // Leaving here keeps the copy from taking over instance or declaring messages.
        return;
    }
    instance = this;
    gameObject().engine().DontDestroyOnLoad(gameObject());
    DeclareMessage("initCallBack", [this](const std::string& p) { initCallBack(p); });
    DeclareMessage("initGameSDKSuccess", [this](const std::string& p) { initGameSDKSuccess(p); });
    DeclareMessage("setPrivacyPolicy", [this](const std::string& p) { setPrivacyPolicy(p); });
    DeclareMessage("onAdCallBack", [this](const std::string& p) { onAdCallBack(p); });
    DeclareMessage("startInitGameSDK", [this](const std::string&) { startInitGameSDK(); });
}

void OrvaneSdkManager::OnDestroy() {
    // The check keeps the destruction of a surplus copy from clearing the pointer to the survivor.
    if (instance == this) instance = nullptr;
}

// ---- calls to the platform side ----------------------------------------------------------

void OrvaneSdkManager::showRewardAd(const std::string& adName, AdCallback callback) {
    // Stored before the call, so an event raised during it already finds the new callback. Showing
    // and loading share this slot: the later request replaces the earlier one's callback.
    rewardAdCallback = std::move(callback);
    appJavaBridge.CallStatic("showRewardAd", {adName});
}
void OrvaneSdkManager::loadRewardAd(const std::string& adName, AdCallback callback) {
    rewardAdCallback = std::move(callback);
    appJavaBridge.CallStatic("loadRewardAd", {adName});
}
void OrvaneSdkManager::showInsertAd(const std::string&, AdCallback callback) {
    insertAdCallback = std::move(callback);
    appJavaBridge.CallStatic("showInsertAd");
}
void OrvaneSdkManager::loadInsertAd(const std::string&, AdCallback callback) {
    insertAdCallback = std::move(callback);
    appJavaBridge.CallStatic("loadInsertAd");
}
void OrvaneSdkManager::showBannerAd(const std::string&, AdCallback callback) {
    bannerAdCallback = std::move(callback);
    appJavaBridge.CallStatic("showBannerAd");
}
void OrvaneSdkManager::hideBannerAd(const std::string&, AdCallback callback) {
    // Shares the slot with showBannerAd, so hiding with a null callback, as RewardAds does, also
    // ends delivery to the one given when the banner was shown.
    bannerAdCallback = std::move(callback);
    appJavaBridge.CallStatic("hideBannerAd");
}
void OrvaneSdkManager::showNativeAd(const std::string& adName, AdCallback callback) {
    nativeAdCallback = std::move(callback);
    appJavaBridge.CallStatic("showNativeAd", {adName});
}
void OrvaneSdkManager::hideNativeAd(const std::string& adName, AdCallback callback) {
    nativeAdCallback = std::move(callback);
    appJavaBridge.CallStatic("hideNativeAd", {adName});
}
void OrvaneSdkManager::showSplashAd() {
    appJavaBridge.CallStatic("showSplashAd");
}
void OrvaneSdkManager::showFloat() {
    appJavaBridge.CallStatic("showFloat");
}
void OrvaneSdkManager::loadFloat() {
    appJavaBridge.CallStatic("loadFloat");
}
void OrvaneSdkManager::hideFloat() {
    appJavaBridge.CallStatic("hideFloat");
}
void OrvaneSdkManager::showRate() {
    appJavaBridge.CallStatic("showRate");
}
void OrvaneSdkManager::showMoreGame() {
    appJavaBridge.CallStatic("showMoreGame");
}
void OrvaneSdkManager::showExit() {
    appJavaBridge.CallStatic("showExit");
}
void OrvaneSdkManager::showPrivacyPolicy() {
    appJavaBridge.CallStatic("showPrivacyPolicy");
}

std::optional<std::string> OrvaneSdkManager::getChannel() {
    // Only a real answer is cached; after a null one the platform is asked again on the next call.
    if (channel) return channel;
    std::optional<std::string> answer = appJavaBridge.CallStaticString("getChannel");
    if (answer) channel = answer;
    return answer;
}

bool OrvaneSdkManager::getIsOnline() {
    // -1 means no answer yet. Once another value is stored it is kept for this object's life, and
    // only 1 counts as online; while there is no answer the result is false.
    if (onlineState != -1) return onlineState == 1;
    if (std::optional<int> answer = appJavaBridge.CallStaticInt("getOnlineState"))
        onlineState = *answer;
    return onlineState == 1;
}

bool OrvaneSdkManager::isXiaoMi() {
    // An absent channel compares unequal to the text, so it needs no check of its own.
    return getChannel() == "xiaomi";
}

// ---- messages from the platform side -----------------------------------------------------

void OrvaneSdkManager::initCallBack(const std::string& parms) {
    Log::Info("initCallBack == " + parms);
    // A missing flag reads as 1, so the first launch only records itself and shows no splash
    // advert; later launches schedule one.
    if (PlayerPrefs::GetInt("firstStartApp", 1) == 1) {
        PlayerPrefs::SetInt("firstStartApp", 0);
        PlayerPrefs::Save();
        return;
    }
    Invoke([this] { showSplashAd(); }, kSplashDelay);
}

void OrvaneSdkManager::initGameSDKSuccess(const std::string& parms) {
    Log::Info("initGameSDKSuccess == " + parms);
    if (PlayerPrefs::GetInt("agreePrivacyPolicy", 0) != 1) showPrivacyPolicy();
}

void OrvaneSdkManager::setPrivacyPolicy(const std::string& parms) {
    // Any other answer leaves the stored consent as it was, so without earlier consent
    // initGameSDKSuccess shows the policy again.
    if (parms != "1") return;
    PlayerPrefs::SetInt("agreePrivacyPolicy", 1);
    PlayerPrefs::Save();
}

std::optional<std::pair<int, int>> OrvaneSdkManager::ParseAdEvent(std::string_view parms) {
    const size_t first = parms.find('#');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = parms.substr(first + 1);
    std::optional<int> type = StrictInt(parms.substr(0, first));
    // With no second '#', find returns npos and substr takes all of rest. For "0#6#x" the type is
    // 0 and the state is 6.
    std::optional<int> state = StrictInt(rest.substr(0, rest.find('#')));
    if (!type || !state) return std::nullopt;
    return std::pair{*type, *state};
}

void OrvaneSdkManager::onAdCallBack(const std::string& parms) {
    std::optional<std::pair<int, int>> event = ParseAdEvent(parms);
    if (!event) {
        Log::Error("advert event '" + parms + "' is not type#state; dropped");
        return;
    }
    AdCallback* slot = nullptr;
    switch (event->first) {
        case static_cast<int>(adType::rewardad):
            slot = &rewardAdCallback;
            break;
        case static_cast<int>(adType::insertad):
            slot = &insertAdCallback;
            break;
        case static_cast<int>(adType::bannerad):
            slot = &bannerAdCallback;
            break;
        case static_cast<int>(adType::nativead):
            slot = &nativeAdCallback;
            break;
        default:
            // A well-formed event of another type is dropped without a log line.
            return;
    }
    // A copy: the callback may store a new one in its own slot while it runs.
    AdCallback callback = *slot;
    // The slot is not cleared, so one request can receive several states in turn, such as loaded,
    // open and rewardVerify. The state is not range-checked: a callback may see a value outside
    // the named ones.
    if (callback) callback(static_cast<adFinishState>(event->second));
}

void OrvaneSdkManager::startInitGameSDK() {}

// ---- HTTP, Base64, music -----------------------------------------------------------------

void OrvaneSdkManager::HttpRequest(const std::string& url,
                                   const std::map<std::string, std::string>& headers,
                                   const std::string& post, OnRequestCallback callback) {
    StartCoroutine(HttpRequestCo(url, headers, post, std::move(callback)));
}

// Parameters are taken by value so that the coroutine's frame owns them; references to the
// caller's strings could dangle once it suspends.
Routine OrvaneSdkManager::HttpRequestCo(std::string url, std::map<std::string, std::string> headers,
                                        std::string post, OnRequestCallback callback) {
    // Shared with the client's completion, which may outlive this routine.
    auto result = std::make_shared<std::optional<engine::HttpResult>>();
    engine::HttpClient::Post(url, headers, post,
                             [result](const engine::HttpResult& r) { *result = r; });
    // A named awaiter: GCC 12 destroys a temporary one in a co_await twice.
    WaitUntil done{[result] { return result->has_value(); }};
    co_await done;
    // Without a callback the request is still sent and awaited; only the report is skipped.
    if (!callback) co_return;
    const engine::HttpResult& r = **result;
    if (r.ok) {
        callback(0, r.body);
    } else {
        // The client's own error text wins; if it is empty the status stands in, as in "error
        // :HTTP 404".
        callback(1, "error :" + (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
    }
}

std::string OrvaneSdkManager::Base64Encode(const std::string& source) {
    return Base64(source);
}

std::string OrvaneSdkManager::Base64Encode(const std::string& encodeType,
                                           const std::string& source) {
    std::optional<std::string> bytes = FromUtf8(encodeType, source);
    // When the conversion fails the caller gets source back unencoded. "A" as "utf-16" becomes the
    // bytes 41 00 and so "QQA=".
    return bytes ? Base64(*bytes) : source;
}

void OrvaneSdkManager::Play(const std::string& fileName) {
    // Asking for the current track leaves it playing without a restart. Stop empties the name, so
    // the same track can be started again afterwards.
    if (fileName == curMusicName) return;
    ac = Resources::LoadAudioClip("Audio/" + fileName);
    if (audioMgr) {
        // Stopped first, so a name without a clip leaves nothing sounding.
        audioMgr->Stop();
        audioMgr->clip = ac;
        audioMgr->Play();
    }
    curMusicName = fileName;
}

void OrvaneSdkManager::Stop() {
    if (audioMgr) audioMgr->Stop();
    curMusicName = "";
    Log::Info("Stop background music");
}

void OrvaneSdkManager::onGetGameInfoCallBack(int success, const std::string& resContent) {
    Log::Info("success == " + std::to_string(success));
    Log::Info("resContent == " + resContent);
}

// The lambda fills made, so the return relies on Build having run it. The audio source sits on the
// bridge's own object, which Awake keeps across scene loads, so audioMgr stays valid along with
// it.
GameObject& MakeSdkBridgeObject(Engine& engine) {
    GameObject* made = nullptr;
    engine.Build([&] {
        made = &engine.CreateObject(OrvaneSdkManager::kObjectName);
        auto& music = made->AddComponent<AudioSource>();
        music.loop = true;
        made->AddComponent<OrvaneSdkManager>().audioMgr = &music;
    });
    return *made;
}

}  // namespace game
