/*
 * Turns script text into a list of ScriptCommands. readScriptFile loads a file within a size
 * limit, and parseScript takes a stream line by line: wordsOf splits the line, commandTable gives
 * the form of its first word, and that form's read function fills the command through a
 * LineReader. The argument count must be checked before read runs, since LineReader::argument does
 * no check of its own. Readers report trouble with fail and may carry on; parseScript looks at the
 * kept error afterwards and stops at the first bad line.
 */
#include "Script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "HostAnswers.h"
#include "TextNumbers.h"

namespace launcher {

namespace {

using Kind = ScriptCommand::Kind;

constexpr int kLargest = 1 << 30;  // Bound of counts, ids and coordinates in whole numbers
constexpr int kLastState = 17;
// Whole-number division: 1073741824 / 60 gives 17895697, so the limit turned back into frames is
// 1073741820, still within kLargest.
constexpr double kLongestSeconds = kLargest / 60;  // As many frames as the largest count

// The words of one line and the reading of its arguments; the first failure is kept.
class LineReader {
  public:
    explicit LineReader(std::vector<std::string> words) : words_(std::move(words)) {}

    // The first word is the command's name. words_ must not be empty, or the subtraction would
    // wrap round; parseScript skips lines without words.
    [[nodiscard]] size_t argumentCount() const { return words_.size() - 1; }
    [[nodiscard]] const std::string& argument(size_t i) const { return words_[i + 1]; }
    [[nodiscard]] bool has(size_t i) const { return i + 1 < words_.size(); }
    [[nodiscard]] const std::optional<std::string>& error() const { return error_; }
    void fail(std::string message) {
        // A reader may go on after a failure, so the first message wins: "ads foo maybe" reports
        // foo, not maybe.
        if (!error_) error_ = std::move(message);
    }

    // A whole number from min to max.
    int whole(size_t i, const char* what, int min, int max) {
        int value = 0;
        if (!parseWhole(argument(i), value) || value < min || value > max) {
            // The range is worded by its bounds: SLOT gives "from 0 to 2", a count gives ", 0 or
            // more", and CODE, open on both sides, just "a whole number".
            std::string range = "a whole number";
            if (max < kLargest)
                range += " from " + std::to_string(min) + " to " + std::to_string(max);
            else if (min > -kLargest)
                range += ", " + std::to_string(min) + " or more";
            fail("bad number " + inQuotes(argument(i)) + " for " + what + " (" + range + ")");
        }
        return value;
    }

    // A decimal number of seconds, from 0 to as long as the largest frame count; checked
    // before it becomes frames, so no conversion can overflow.
    double seconds(size_t i, const char* what) {
        double value = 0.0;
        if (!parseDecimal(argument(i), value) || value < 0.0 || value > kLongestSeconds) {
            fail("bad number " + inQuotes(argument(i)) + " for " + what + " (seconds, from 0 to " +
                 std::to_string(static_cast<long>(kLongestSeconds)) + ")");
            return 0.0;
        }
        return value;
    }

    // Negative and fractional values are accepted; the bound is on the distance from 0 and is
    // tested as a double, before the narrowing to float.
    float coordinate(size_t i) {
        double value = 0.0;
        constexpr double kFarthest = 1e7;  // Far beyond any screen
        if (!parseDecimal(argument(i), value))
            fail("coordinate " + inQuotes(argument(i)) + " is not a number");
        else if (std::fabs(value) > kFarthest)
            fail("coordinate " + inQuotes(argument(i)) + " is out of range");
        return static_cast<float>(value);
    }

    // The arguments from i on, joined by single spaces.
    [[nodiscard]] std::string rest(size_t i) const {
        std::string out;
        for (size_t k = i; has(k); ++k) out += (out.empty() ? "" : " ") + argument(k);
        return out;
    }

  private:
    std::vector<std::string> words_;
    std::optional<std::string> error_;
};

// How one command is read. parseScript enforces minArgs and maxArgs first, so read may take its
// first minArgs arguments without asking has() and needs it just for the optional ones.
struct CommandForm {
    Kind kind;
    size_t minArgs;
    size_t maxArgs;  // SIZE_MAX: the rest of the line
    const char* usage;
    std::function<void(LineReader&, ScriptCommand&)> read;
};

// Shared by down, move, up and tap. tap allows two arguments at most, so its id stays at the
// default 0, as it does when ID is left out.
void readPoint(LineReader& r, ScriptCommand& c) {
    c.point[0] = r.coordinate(0);
    c.point[1] = r.coordinate(1);
    if (r.has(2)) c.id = r.whole(2, "ID", 0, kLargest);
}

void readOnOff(LineReader& r, ScriptCommand& c, size_t i) {
    if (r.argument(i) == "on" || r.argument(i) == "off")
        c.on = r.argument(i) == "on";
    else
        r.fail(inQuotes(r.argument(i)) + " is not on or off");
}

const std::map<std::string, CommandForm>& commandTable() {
    static const std::map<std::string, CommandForm> table = {
        {"frames",
         {Kind::Frames, 1, 1, "frames N",
          [](LineReader& r, ScriptCommand& c) { c.count = r.whole(0, "N", 0, kLargest); }}},
        {"wait",
         {Kind::Wait, 1, 1, "wait SECONDS",
          [](LineReader& r, ScriptCommand& c) { c.count = framesForSeconds(r.seconds(0, "SECONDS")); }}},
        {"until-state",
         {Kind::UntilState, 1, 2, "until-state N [MAX_SECONDS]",
          [](LineReader& r, ScriptCommand& c) {
              c.state = r.whole(0, "N", 0, kLastState);
              // Without MAX_SECONDS the budget is 30 s, which is 30 x 60 = 1800 frames.
              c.count = framesForSeconds(r.has(1) ? r.seconds(1, "MAX_SECONDS") : 30.0);
          }}},
        {"down", {Kind::Down, 2, 3, "down X Y [ID]", readPoint}},
        {"move", {Kind::Move, 2, 3, "move X Y [ID]", readPoint}},
        {"up", {Kind::Up, 2, 3, "up X Y [ID]", readPoint}},
        {"cancel",
         {Kind::Cancel, 0, 1, "cancel [ID]",
          [](LineReader& r, ScriptCommand& c) {
              if (r.has(0)) c.id = r.whole(0, "ID", 0, kLargest);
          }}},
        {"tap", {Kind::Tap, 2, 2, "tap X Y", readPoint}},
        {"drag",
         {Kind::Drag, 4, 5, "drag X1 Y1 X2 Y2 [STEPS]",
          [](LineReader& r, ScriptCommand& c) {
              for (size_t i = 0; i < 4; ++i) c.point[i] = r.coordinate(i);
              c.count = r.has(4) ? r.whole(4, "STEPS", 1, kLargest) : 8;
          }}},
        {"place",
         {Kind::Place, 3, 3, "place SLOT COL ROW",
          [](LineReader& r, ScriptCommand& c) {
              c.whole[0] = r.whole(0, "SLOT", 0, 2);
              // COL and ROW are not held to the board here, so a script can aim a piece at a spot
              // outside it.
              c.whole[1] = r.whole(1, "COL", -kLargest, kLargest);
              c.whole[2] = r.whole(2, "ROW", -kLargest, kLargest);
          }}},
        {"back", {Kind::Back, 0, 0, "back", [](LineReader&, ScriptCommand&) {}}},
        {"key",
         {Kind::Key, 1, 1, "key CODE",
          [](LineReader& r, ScriptCommand& c) { c.whole[0] = r.whole(0, "CODE", -kLargest, kLargest); }}},
        {"host",
         {Kind::Host, 1, SIZE_MAX, "host ViewJewel|reviewJewel | host answer ...",
          [](LineReader& r, ScriptCommand& c) {
              c.word = r.argument(0);
              if (c.word == "answer") {
                  // This replaces the kind parseScript set from the table, so the runner sees
                  // "host answer" as a command of its own.
                  c.kind = Kind::HostAnswer;
                  for (size_t i = 1; r.has(i); ++i) c.words.push_back(r.argument(i));
                  // The answer's words are checked now, so a bad one stops the script at reading
                  // instead of halfway through the run.
                  if (auto problem = checkHostAnswer(c.words)) r.fail(*problem);
                  return;
              }
              if (c.word != "ViewJewel" && c.word != "reviewJewel")
                  r.fail("unknown host call " + inQuotes(c.word) + " (ViewJewel, reviewJewel or answer)");
              else if (r.argumentCount() != 1)
                  r.fail("usage: host ViewJewel|reviewJewel");
          }}},
        {"background", {Kind::Background, 0, 0, "background", [](LineReader&, ScriptCommand&) {}}},
        {"foreground", {Kind::Foreground, 0, 0, "foreground", [](LineReader&, ScriptCommand&) {}}},
        {"ads",
         {Kind::Ads, 2, 2, "ads video|front on|off",
          [](LineReader& r, ScriptCommand& c) {
              c.word = r.argument(0);
              if (c.word != "video" && c.word != "front")
                  r.fail("unknown ad " + inQuotes(c.word) + " (video or front)");
              readOnOff(r, c, 1);
          }}},
        {"cafe",
         {Kind::Cafe, 1, SIZE_MAX, "cafe screenshot | cafe record PATH",
          [](LineReader& r, ScriptCommand& c) {
              c.word = r.argument(0);
              if (c.word == "screenshot" && r.argumentCount() == 1) return;
              if (c.word == "record" && r.argumentCount() >= 2) {
                  c.path = r.rest(1);
                  return;
              }
              r.fail("usage: cafe screenshot | cafe record PATH");
          }}},
        {"set-board",
         {Kind::SetBoard, 10, 10, "set-board R9 R8 ... R0",
          [](LineReader& r, ScriptCommand& c) {
              // Rows are kept in the order written: by the usage line, rows[0] is R9 and rows[9]
              // is R0.
              for (size_t i = 0; i < 10; ++i) {
                  const std::string& row = r.argument(i);
                  bool valid = row.size() == 10;
                  for (char ch : row) valid = valid && kindOfChar(ch).has_value();
                  if (!valid) r.fail("board row " + inQuotes(row) + " is not ten of . 0-8 a-d");
                  c.rows[i] = row;
              }
          }}},
        {"set-tray",
         {Kind::SetTray, 6, 6, "set-tray S0 T0 S1 T1 S2 T2",
          [](LineReader& r, ScriptCommand& c) {
              // Arguments come in pairs: slot 1 takes its shape from argument 2 and its turns from
              // argument 3.
              for (size_t p = 0; p < 3; ++p) {
                  c.traySlots[p].shape = r.whole(2 * p, "S", -1, 31);
                  c.traySlots[p].turns = r.whole(2 * p + 1, "T", 0, kLargest);
              }
          }}},
        {"set-stock",
         {Kind::SetStock, 2, 2, "set-stock I N",
          [](LineReader& r, ScriptCommand& c) {
              c.whole[0] = r.whole(0, "I", 0, 2);
              c.whole[1] = r.whole(1, "N", 0, kLargest);
          }}},
        {"set-jewels",
         {Kind::SetJewels, 1, 1, "set-jewels N",
          [](LineReader& r, ScriptCommand& c) { c.whole[0] = r.whole(0, "N", 0, kLargest); }}},
        {"set-score",
         {Kind::SetScore, 1, 1, "set-score N",
          [](LineReader& r, ScriptCommand& c) { c.whole[0] = r.whole(0, "N", 0, kLargest); }}},
        {"dump", {Kind::Dump, 0, 0, "dump", [](LineReader&, ScriptCommand&) {}}},
        {"screenshot",
         {Kind::Screenshot, 1, SIZE_MAX, "screenshot FILE",
          [](LineReader& r, ScriptCommand& c) { c.path = r.rest(0); }}},
    };
    return table;
}

std::vector<std::string> wordsOf(const std::string& line) {
    // Without a # find gives npos and substr keeps the whole line. A # cuts even inside a word, so
    // "screenshot a#b.png" names the file a.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

long framesForSeconds(double seconds) {
    // The negated test also sends NaN to 0, since a comparison with NaN is false.
    if (!(seconds > 0.0)) return 0;
    // Larger values stop here, before the cast to long, at 17895697 x 60 = 1073741820 frames.
    if (seconds >= kLongestSeconds) return static_cast<long>(kLongestSeconds) * 60;
    // The small allowance keeps 3.4 x 60 at 204 frames despite rounding.
    return static_cast<long>(std::ceil(seconds * 60.0 - 1e-9));
}

std::optional<std::string> readScriptFile(const std::string& path, std::string& text) {
    const std::string named = shortenedPath(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot read the script " + named + ": " + std::strerror(errno);
    // One byte beyond the limit tells a script of exactly the limit from a larger one;
    // a device without an end (/dev/zero) stops there too.
    text.assign(kLargestScript + 1, '\0');
    // A read may return fewer bytes than asked, so the loop goes on until the buffer is full, the
    // file ends or an error comes.
    size_t got = 0;
    int readError = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // Kept aside because close may change errno before the message is made. A directory can be
        // opened for reading, so it fails here and not at open.
        if (n < 0) readError = errno;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // Drops the unused zero bytes before the returns below, so even on failure text holds just
    // what was read.
    text.resize(got);
    if (readError != 0) return "cannot read the script " + named + ": " + std::strerror(readError);
    // 1048576 bytes pass and 1048577 do not; got cannot go higher, the buffer being one byte
    // longer than the limit.
    if (got > kLargestScript)
        return "the script " + named + " is larger than 1 MB (" + std::to_string(kLargestScript) + " bytes)";
    return std::nullopt;
}

// On an error the commands read so far stay in the result, so a caller must look at error before
// using them.
ParsedScript parseScript(std::istream& in) {
    ParsedScript script;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // file.
        ++lineNumber;
        std::vector<std::string> words = wordsOf(line);
        if (words.empty()) continue;
        const auto found = commandTable().find(words[0]);
        if (found == commandTable().end()) {
            script.error = ScriptError{lineNumber, "unknown command " + inQuotes(words[0])};
            return script;
        }
        const CommandForm& form = found->second;
        ScriptCommand command;
        command.kind = form.kind;
        command.line = lineNumber;
        // Joined before words is moved into the reader, after which its content can no longer be
        // relied on.
        for (const auto& word : words) command.text += (command.text.empty() ? "" : " ") + word;
        LineReader reader(std::move(words));
        if (reader.argumentCount() < form.minArgs || reader.argumentCount() > form.maxArgs) {
            script.error = ScriptError{lineNumber, std::string("usage: ") + form.usage};
            return script;
        }
        form.read(reader, command);
        if (reader.error()) {
            script.error = ScriptError{lineNumber, *reader.error()};
            return script;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

}  // namespace launcher
