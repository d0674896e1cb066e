/*
 * Turns a scenario script into runner settings and checks, then judges those checks against the
 * launcher's dumps. readScenario goes through the text once, counting lines and dump commands, so
 * that each check gets the index of the dump it belongs to; readCheck splits one #expect into
 * path, operator and JSON value. evaluate later walks the path through that dump and compares.
 * Throughout, an empty optional from readCheck or evaluate means success and a string is the
 * message. A check that could not be read is still kept in the list, so evaluate's answers only
 * mean something when the scenario's errors are empty.
 */
#include "ScenarioScript.h"

#include <array>
#include <sstream>

namespace scenario {

namespace {

using nlohmann::json;

// Carriage return counts as blank, so scripts with Windows line ends read the same. An all-blank
// text gives an empty string.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) {
    // Searching backwards from position 0 can only match at the start, so a long line is not
    // scanned.
    return s.rfind(prefix, 0) == 0;
}

bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The parts of "tray[1].cells[4]": {"tray", "1", "cells", "4"}; nullopt when malformed.
// Read by hand rather than by a regular expression, whose matching recurses once per
// character and could overflow the stack on a huge path.
std::optional<std::vector<std::string>> partsOf(const std::string& path) {
    std::vector<std::string> parts;
    // Each turn takes at least one character or returns, so the loop ends without an increment of
    // its own.
    for (size_t pos = 0; pos < path.size();) {
        // Parts after the first are joined by '.' or start with '['.
        if (pos > 0 && path[pos] == '.') ++pos;
        const bool index = pos < path.size() && path[pos] == '[';
        const size_t first = index ? pos + 1 : pos;
        size_t end = first;
        while (end < path.size() &&
               (index ? path[end] >= '0' && path[end] <= '9' : isKeyCharacter(path[end])))
            ++end;
        // An empty part is refused, as in "tray." or "tray[]", and so is an index without its
        // closing bracket, as in "tray[1".
        if (end == first || (index && (end == path.size() || path[end] != ']'))) return std::nullopt;
        parts.push_back(path.substr(first, end - first));
        pos = index ? end + 1 : end;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

// The value at the path's parts, or null when the dump has none there. A part names an
// object's key, or an array's element by its index in plain digits; an index of any size
// is only an element that is not there.
const json* lookUp(const json& dump, const std::vector<std::string>& parts) {
    const json* at = &dump;
    for (const std::string& part : parts) {
        // The container decides how a part is read, not its spelling: "a.1" and "a[1]" give the
        // same parts.
        if (at->is_object()) {
            const auto found = at->find(part);
            if (found == at->end()) return nullptr;
            at = &*found;
        } else if (at->is_array()) {
            constexpr size_t kDigits = 9;  // Far beyond any dump's arrays, far inside size_t
            // The length limit also keeps std::stoul from throwing out_of_range.
            if (part.size() > kDigits || part.find_first_not_of("0123456789") != std::string::npos)
                return nullptr;
            const size_t index = std::stoul(part);
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}

constexpr std::array<const char*, 8> kComparisons = {
    "==", "!=", "<=", ">=", "<", ">", "!contains", "contains"};

// Fills `check` as it goes and returns the message for the first thing it cannot read. Path and
// operator are single words, so blanks must surround the operator: in "score <5" the operator
// would be "<5", which is unknown.
std::optional<std::string> readCheck(const std::string& body, Check& check) {
    std::istringstream in(body);
    std::string left;
    in >> left;
    if (left.empty()) return "an #expect needs PATH OP VALUE";
    if (startsWith(left, "size(") && left.back() == ')') {
        check.size = true;
        // Drops the 5 characters of "size(" and the closing bracket: "size(tray)" has 10
        // characters, so 4 are kept from position 5, "tray".
        left = left.substr(5, left.size() - 6);
    }
    check.path = left;
    if (!partsOf(left)) return "cannot read the path \"" + left + "\"";
    in >> check.op;
    if (check.op == "absent" || check.op == "present") {
        std::string extra;
        if (in >> extra) return "nothing may follow " + check.op;
        return std::nullopt;
    }
    bool known = false;
    for (const char* op : kComparisons) known = known || check.op == op;
    if (!known) return "unknown operator \"" + check.op + "\"";
    std::string rest;
    std::getline(in, rest);
    // The value is the whole rest of the line, so strings and arrays may hold blanks. With
    // exceptions off, bad or empty JSON comes back as a discarded value.
    check.value = json::parse(trim(rest), nullptr, false);
    if (check.value.is_discarded()) return "the value \"" + trim(rest) + "\" is not JSON";
    return std::nullopt;
}

// Text is searched for a substring, an array for an element equal to the whole needle: [[1, 2]]
// contains [1, 2] but not 1. Other combinations contain nothing.
bool contains(const json& haystack, const json& needle) {
    if (haystack.is_string() && needle.is_string())
        return haystack.get<std::string>().find(needle.get<std::string>()) != std::string::npos;
    if (haystack.is_array()) {
        for (const auto& element : haystack) {
            if (element == needle) return true;
        }
    }
    return false;
}

}  // namespace

Scenario readScenario(const std::string& text) {
    Scenario scenario;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = trim(raw);
        const auto fail = [&](const std::string& why) {
            scenario.errors.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (startsWith(line, "#args ")) {
            std::istringstream words(line.substr(6));
            for (std::string word; words >> word;) scenario.args.push_back(word);
        } else if (startsWith(line, "#expect-exit ")) {
            try {
                // std::stoi throws for text without a leading number and for one too large for
                // int; both land in the handler, and the expected exit stays as it was.
                scenario.expectedExit = std::stoi(line.substr(13));
            } catch (const std::exception&) {
                fail("#expect-exit wants a number");
            }
        } else if (startsWith(line, "#expect-stderr ")) {
            scenario.stderrNeedles.push_back(trim(line.substr(15)));
        } else if (startsWith(line, "#expect ")) {
            Check check;
            check.line = lineNumber;
            // Dumps count from 1 but are indexed from 0: below the second `dump` this is 1, and
            // above the first it is -1, which evaluate reports.
            check.dump = scenario.dumps - 1;
            check.text = trim(line.substr(8));
            if (auto error = readCheck(check.text, check)) fail(*error);
            scenario.checks.push_back(std::move(check));
        } else if (trim(line.substr(0, line.find('#'))) == "dump") {
            // A trailing comment is cut off first, so "dump # after the move" counts too. This
            // count must keep step with the dumps the launcher prints, or later checks look at the
            // wrong one.
            ++scenario.dumps;
        }
    }
    return scenario;
}

std::optional<std::string> evaluate(const Check& check, const std::vector<json>& dumps) {
    const std::string where = "line " + std::to_string(check.line) + " (" + check.text + "): ";
    if (check.dump < 0) return where + "no dump comes before this check";
    if (check.dump >= static_cast<int>(dumps.size()))
        return where + "dump " + std::to_string(check.dump + 1) + " was not printed";
    const json& dump = dumps[check.dump];
    const auto parts = partsOf(check.path);
    const json* found = parts ? lookUp(dump, *parts) : nullptr;
    const bool present = found != nullptr;
    // Must come before the missing-value test below, since here a missing value is the success. A
    // JSON null in the dump counts as present.
    if (check.op == "absent") return present ? std::optional(where + "it is present") : std::nullopt;
    if (!present) return where + "the dump has no " + check.path;
    if (check.op == "present") return std::nullopt;

    json actual = *found;
    if (check.size) {
        if (!actual.is_array() && !actual.is_string() && !actual.is_object()) return where + "it has no size";
        // The JSON library's size() is 1 for any string, so the text's own length is taken, in
        // bytes.
        actual = actual.is_string() ? actual.get<std::string>().size() : actual.size();
    }
    bool holds = false;
    if (check.op == "==") {
        holds = actual == check.value;
    } else if (check.op == "!=") {
        holds = actual != check.value;
    } else if (check.op == "contains" || check.op == "!contains") {
        // One search serves both operators: when nothing is found, false == false makes !contains
        // hold.
        holds = contains(actual, check.value) == (check.op == "contains");
    } else {
        if (!actual.is_number() || !check.value.is_number())
            return where + "compares a non-number: " + actual.dump();
        const double a = actual.get<double>();
        const double b = check.value.get<double>();
        // readCheck lets no other operator through, so what remains at the end is ">=".
        holds = check.op == "<" ? a < b : check.op == "<=" ? a <= b : check.op == ">" ? a > b : a >= b;
    }
    if (holds) return std::nullopt;
    return where + "the dump has " + actual.dump();
}

}  // namespace scenario
