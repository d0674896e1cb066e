/*
 * Turns a line of words into a call of one of the game library's native callbacks, as if the host
 * or the community SDK had answered. A table maps each answer's name to the kinds of its arguments
 * and to a function that makes the call. checkHostAnswer tests the words against those kinds and
 * returns the complaint as text; giveHostAnswer looks the name up again and makes the call from a
 * separate thread. The check has to come first, because giving an answer does not count or test
 * its arguments.
 */
#include "HostAnswers.h"

#include <functional>
#include <map>
#include <thread>

#include "TextNumbers.h"

// The game library's native methods that answer the host's and the SDK's calls.
extern "C" {
// These declarations must match the library's definitions by hand: C linkage puts no parameter
// types into the symbol, so the linker would not notice a difference.
JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_checkFrontAdCallback(JNIEnv*, jclass, jboolean);
JNIEXPORT void JNICALL Java_com_tolvane_oxbow_BlocksActivity_onInterstitialCallback(JNIEnv*, jclass, jint,
                                                                                    jstring);
JNIEXPORT void JNICALL Java_kalvio_VLUnityAd_nativeOnVideoCompleted(JNIEnv*, jclass, jstring, jboolean);
JNIEXPORT void JNICALL Java_kalvio_Platform_onSaveAlbumCallback(JNIEnv*, jclass, jboolean);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStarted(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnSdkStopped(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnClickAppSchemeBanner(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnJoined(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedArticle(JNIEnv*, jclass, jint, jint, jint);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnPostedComment(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnVoted(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnLoggedIn(JNIEnv*, jclass, jboolean);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnGetProfileResult(JNIEnv*, jclass, jstring);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnStartRecord(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnError(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_naver_cafe_CafeSdk_nativeOnFinishRecord(JNIEnv*, jclass, jstring);
}

namespace launcher {

namespace {

// What the arguments of an answer are: a whole number, true or false, one word, or the
// rest of the line (which may be empty or hold spaces).
enum class Arg { Whole, Flag, Word, Rest };

// The arguments of one answer as the native receives them.
class Arguments {
  public:
    // Keeps a reference to the words, so the vector must live until the native has returned. Index
    // 0 is the first argument, with the answer's name already cut off.
    Arguments(JNIEnv* env, const std::vector<std::string>& words) : env_(env), words_(words) {}

    [[nodiscard]] jint whole(size_t i) const {
        int value = 0;
        // The result is not looked at, since checkHostAnswer has put the same word through the
        // same function.
        parseWhole(words_[i], value);
        return value;
    }
    // Anything but the exact word "true" reads as false; checkHostAnswer lets only "true" and
    // "false" come this far.
    [[nodiscard]] jboolean flag(size_t i) const { return words_[i] == "true" ? JNI_TRUE : JNI_FALSE; }
    // A Java string of the word (or of the rest of the line from it); null without a VM.
    // The thread's detach releases it.
    [[nodiscard]] jstring text(size_t i) const {
        if (!env_) return nullptr;
        std::string joined;
        // Puts the rest of a line together again with single spaces: for "interstitial 5 no fill",
        // starting at index 1 gives "no fill". Starting past the last word gives an empty string,
        // which is how an interstitial without a message arrives.
        for (size_t k = i; k < words_.size(); ++k) joined += (k > i ? " " : "") + words_[k];
        return env_->NewStringUTF(joined.c_str());
    }
    [[nodiscard]] JNIEnv* env() const { return env_; }

  private:
    JNIEnv* env_;
    const std::vector<std::string>& words_;
};

// The indexes that give reads must agree with args, since the check counts the words by args
// alone. Rest may stand only in the last place, the one place checkHostAnswer looks for it.
struct Answer {
    std::vector<Arg> args;
    std::function<void(const Arguments&)> give;
};

// Keyed by the answer's words before its arguments ("video", "cafe joined").
const std::map<std::string, Answer>& answers() {
    // Built once, on the first use, and not changed afterwards, so the pointers find returns stay
    // valid for the rest of the run, on other threads as well.
    static const std::map<std::string, Answer> table = {
        // A rewarded video ended: watched to its end (true) or closed before it (false).
        {"video",
         {{Arg::Word, Arg::Flag},
          [](const Arguments& a) {
              // The class argument is null here and in the other entries, because the native is
              // called as a plain C function and not through the VM. A native added to the table
              // must not depend on it.
              Java_kalvio_VLUnityAd_nativeOnVideoCompleted(a.env(), nullptr, a.text(0), a.flag(1));
          }}},
        // The interstitial's result code and message.
        {"interstitial",
         {{Arg::Whole, Arg::Rest},
          [](const Arguments& a) {
              Java_com_tolvane_oxbow_BlocksActivity_onInterstitialCallback(a.env(), nullptr, a.whole(0),
                                                                           a.text(1));
          }}},
        // Whether a front ad is ready, answering the game's check.
        {"frontad",
         {{Arg::Flag},
          [](const Arguments& a) {
              Java_com_tolvane_oxbow_BlocksActivity_checkFrontAdCallback(a.env(), nullptr, a.flag(0));
          }}},
        // Whether a picture was saved to the album.
        {"album",
         {{Arg::Flag},
          [](const Arguments& a) { Java_kalvio_Platform_onSaveAlbumCallback(a.env(), nullptr, a.flag(0)); }}},
        // The community SDK's callbacks.
        {"cafe started",
         {{}, [](const Arguments& a) { Java_com_naver_cafe_CafeSdk_nativeOnSdkStarted(a.env(), nullptr); }}},
        {"cafe stopped",
         {{}, [](const Arguments& a) { Java_com_naver_cafe_CafeSdk_nativeOnSdkStopped(a.env(), nullptr); }}},
        {"cafe banner",
         {{Arg::Rest},
          [](const Arguments& a) {
              // A Rest argument may be empty, so "cafe banner" alone passes the check and hands
              // over an empty string.
              Java_com_naver_cafe_CafeSdk_nativeOnClickAppSchemeBanner(a.env(), nullptr, a.text(0));
          }}},
        {"cafe joined",
         {{}, [](const Arguments& a) { Java_com_naver_cafe_CafeSdk_nativeOnJoined(a.env(), nullptr); }}},
        {"cafe article",
         {{Arg::Whole, Arg::Whole, Arg::Whole},
          [](const Arguments& a) {
              // The numbers go over in the order they are typed: "cafe article 12 3 1" gives menu
              // 12, 3 images and 1 video, by the names in the usage text.
              Java_com_naver_cafe_CafeSdk_nativeOnPostedArticle(a.env(), nullptr, a.whole(0), a.whole(1),
                                                                a.whole(2));
          }}},
        {"cafe comment",
         {{Arg::Whole},
          [](const Arguments& a) {
              Java_com_naver_cafe_CafeSdk_nativeOnPostedComment(a.env(), nullptr, a.whole(0));
          }}},
        {"cafe vote",
         {{Arg::Whole},
          [](const Arguments& a) {
              Java_com_naver_cafe_CafeSdk_nativeOnVoted(a.env(), nullptr, a.whole(0));
          }}},
        {"cafe screenshot",
         {{},
          [](const Arguments& a) {
              Java_com_naver_cafe_CafeSdk_nativeOnWidgetScreenshotClick(a.env(), nullptr);
          }}},
        {"cafe record",
         {{Arg::Rest},
          [](const Arguments& a) {
              // A different native from the one "cafe record-finish" calls, though both take the
              // rest of the line.
              Java_com_naver_cafe_CafeSdk_nativeOnRecordFinished(a.env(), nullptr, a.text(0));
          }}},
        {"cafe login",
         {{Arg::Flag},
          [](const Arguments& a) {
              Java_com_naver_cafe_CafeSdk_nativeOnLoggedIn(a.env(), nullptr, a.flag(0));
          }}},
        {"cafe profile",
         {{Arg::Rest},
          [](const Arguments& a) {
              // JSON that was split into words at its spaces is joined again here.
              Java_com_naver_cafe_CafeSdk_nativeOnGetProfileResult(a.env(), nullptr, a.text(0));
          }}},
        {"cafe record-start",
         {{}, [](const Arguments& a) { Java_com_naver_cafe_CafeSdk_nativeOnStartRecord(a.env(), nullptr); }}},
        {"cafe record-error",
         {{}, [](const Arguments& a) { Java_com_naver_cafe_CafeSdk_nativeOnError(a.env(), nullptr); }}},
        {"cafe record-finish",
         {{Arg::Rest},
          [](const Arguments& a) {
              Java_com_naver_cafe_CafeSdk_nativeOnFinishRecord(a.env(), nullptr, a.text(0));
          }}},
    };
    return table;
}

// The answer the words name and where its arguments begin; null when they name none.
const Answer* find(const std::vector<std::string>& words, size_t& first) {
    // Both lookups below read words[0], so an empty line has to leave here.
    if (words.empty()) return nullptr;
    const auto& table = answers();
    if (words.size() >= 2) {
        // The two-word name is tried first: "cafe joined" matches whole, and its arguments would
        // begin at index 2.
        if (auto it = table.find(words[0] + " " + words[1]); it != table.end()) {
            first = 2;
            return &it->second;
        }
    }
    // "video shop true" misses the table as "video shop" and matches here as "video", with its
    // arguments from index 1. An unknown word after "cafe" ends in null, and first is then left as
    // it was.
    if (auto it = table.find(words[0]); it != table.end() && words[0] != "cafe") {
        first = 1;
        return &it->second;
    }
    return nullptr;
}

}  // namespace

// Written by hand beside the table, so a new answer has to be added in both places. Both the
// unknown-name and the wrong-count messages quote it.
const char* hostAnswerUsage() {
    return "host answer video PLACEMENT true|false | interstitial CODE [MESSAGE] | frontad true|false | "
           "album true|false | cafe started|stopped|joined|screenshot|record-start|record-error | "
           "cafe banner SCHEME | cafe article MENU IMAGES VIDEOS | cafe comment ID | cafe vote ID | "
           "cafe record URI | cafe login true|false | cafe profile JSON | cafe record-finish URI";
}

std::optional<std::string> checkHostAnswer(const std::vector<std::string>& words) {
    size_t first = 0;
    const Answer* answer = find(words, first);
    if (!answer) return std::string("unknown host answer (") + hostAnswerUsage() + ")";
    // Cannot wrap below zero, as find sets first to no more than the number of words it matched.
    const size_t given = words.size() - first;
    const bool rest = !answer->args.empty() && answer->args.back() == Arg::Rest;
    const size_t fixed = answer->args.size() - (rest ? 1 : 0);
    // The trailing Rest is not counted as fixed. "interstitial 5 no fill" has 1 fixed argument and
    // 3 given, which passes; "interstitial" alone has 0 given and fails. "frontad true true" gives
    // 2 where exactly 1 is wanted and fails too.
    if (given < fixed || (!rest && given > fixed))
        return "wrong number of arguments (" + std::string(hostAnswerUsage()) + ")";
    // Only the fixed arguments are tested; a Word may be anything, and the Rest is not looked at.
    for (size_t i = 0; i < fixed; ++i) {
        const std::string& word = words[first + i];
        int value = 0;
        if (answer->args[i] == Arg::Whole && !parseWhole(word, value))
            return "bad number \"" + word + "\" (a whole number)";
        if (answer->args[i] == Arg::Flag && word != "true" && word != "false")
            return "\"" + word + "\" is neither true nor false";
    }
    return std::nullopt;
}

// Returns only after the native has returned, because the new thread is joined. The native must
// therefore not wait for the calling thread, which stands still meanwhile. A name the table does
// not hold is passed over without a word.
void giveHostAnswer(JavaVM* vm, const std::vector<std::string>& words) {
    size_t first = 0;
    const Answer* answer = find(words, first);
    if (!answer) return;
    // Copies the words after the name, so that index 0 is the first argument. The thread may hold
    // this local by reference because the join comes before the function ends.
    const std::vector<std::string> args(words.begin() + static_cast<long>(first), words.end());
    // From a thread of its own, as the host's and the SDK's answers come.
    std::thread([vm, answer, &args] {
        JNIEnv* env = nullptr;
        // Without a VM, or when attaching fails, env is null: the native is still called, and its
        // text arguments are null. Resetting env also keeps the detach below from running on a
        // thread that was not attached.
        if (vm && vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) env = nullptr;
        answer->give(Arguments(env, args));
        // Comes after the native call, which still needs env and the strings made with it. An
        // attached thread has to detach before it ends.
        if (env) vm->DetachCurrentThread();
    }).join();
}

}  // namespace launcher
