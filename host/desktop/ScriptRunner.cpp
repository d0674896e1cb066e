/*
 * Carries out parsed script commands one after another and stops at the first that fails. run
 * hands each command to runCommand, which sends input and frames to driver_, service events to the
 * host bridge and dumps to out_. Commands that act on the board, tray, stock, jewels or score go
 * on to onGame, which needs a running game layer, while untilState runs frames itself until a
 * state is reached. Success is nullopt and failure a reason, to which run adds the line, the
 * command and an exit code.
 */
#include "ScriptRunner.h"

#include "data/GameKeeper.h"

#include "GameAccess.h"
#include "HostAnswers.h"
#include "TextNumbers.h"
#include "ox/Node.h"

namespace launcher {

namespace {

using Kind = ScriptCommand::Kind;

// Two neighbouring values of point form one position: first is 0 for a lone point or a drag's
// start, and 2 for a drag's end.
ox::Vec2 pointOf(const ScriptCommand& c, size_t first = 0) {
    return {c.point[first], c.point[first + 1]};
}

}  // namespace

std::optional<ScriptError> ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& command : commands) {
        if (auto failure = runCommand(command)) {
            // The one command that fails for want of the machine, not of the script.
            const int code = command.kind == Kind::Screenshot ? kExitCannotWrite : kExitBadScript;
            return ScriptError{command.line, shortened(command.text) + ": " + *failure, code};
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::runCommand(const ScriptCommand& c) {
    HostBridge& host = driver_.host();
    switch (c.kind) {
        case Kind::Frames:
        case Kind::Wait:
            // Seconds became frames when the script was read, so wait shares this case: "wait 3.4"
            // arrives here as 204.
            driver_.frames(c.count);
            break;
        case Kind::UntilState:
            return untilState(c);
        case Kind::Down:
            driver_.down(pointOf(c), c.id);
            break;
        case Kind::Move:
            driver_.move(pointOf(c), c.id);
            break;
        case Kind::Up:
            driver_.up(pointOf(c), c.id);
            break;
        case Kind::Cancel:
            driver_.cancel(c.id);
            break;
        case Kind::Tap:
            driver_.tap(pointOf(c));
            break;
        case Kind::Drag:
            // The reader limits STEPS to 1 << 30, so the narrowing to int loses nothing.
            driver_.drag(pointOf(c, 0), pointOf(c, 2), static_cast<int>(c.count));
            break;
        case Kind::Back:
            driver_.keyReleased(static_cast<int>(ox::KeyCode::BACK));
            break;
        case Kind::Key:
            driver_.key(c.whole[0]);
            break;
        case Kind::Host:
            if (c.word == "ViewJewel")
                host.queueViewJewel();
            else
                host.queueReviewJewel();
            break;
        case Kind::HostAnswer:
            giveHostAnswer(host.javaVm(), c.words);
            break;
        case Kind::Background:
            // The app leaves the screen, as a window's minimising tells it: the application
            // stops the frame loop; frames run meanwhile advance nothing.
            driver_.enterBackground();
            break;
        case Kind::Foreground:
            driver_.enterForeground();
            break;
        case Kind::Ads:
            if (c.word == "video")
                host.setVideoReady(c.on);
            else
                host.setFrontAdReady(c.on);
            break;
        case Kind::Cafe:
            if (c.word == "screenshot")
                host.simulateScreenshotClick();
            else
                host.simulateRecordFinished(c.path);
            break;
        case Kind::Dump:
            // What host and SDK threads are still doing belongs in the dump, as in a frame.
            driver_.settle();
            // And the kept game is on disk as the frames before left it: a run killed after
            // this line comes back to at least what it shows.
            GameKeeper::instance().flush();
            // std::endl also flushes, so a program reading the output need not wait for later
            // commands to see the dump.
            out_ << dumpText(sources_) << std::endl;
            break;
        case Kind::Screenshot:
            if (!driver_.screenshot(c.path)) return "cannot write the picture " + shortenedPath(c.path);
            break;
        case Kind::Place:
        case Kind::SetBoard:
        case Kind::SetTray:
        case Kind::SetStock:
        case Kind::SetJewels:
        case Kind::SetScore:
            return onGame(c);
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::untilState(const ScriptCommand& c) {
    for (long frame = 0;; ++frame) {
        // Looked up anew on each pass, because the layer can appear while frames run; until then
        // it is null and the wait goes on.
        const TitleMain* game = gameLayer();
        if (game && static_cast<int>(game->model().phase()) == c.state) return std::nullopt;
        // The state is tested before a frame runs, so a budget of 1800 means up to 1801 tests and
        // 1800 frames, and a budget of 0 tests once without running a frame.
        if (frame == c.count) {
            return "gameState did not become " + std::to_string(c.state) + " within " +
                   std::to_string(c.count) + " frames (" +
                   (game ? "it is " + std::to_string(static_cast<int>(game->model().phase()))
                         : "the splash is still running") +
                   ")";
        }
        driver_.frame();
    }
}

std::optional<std::string> ScriptRunner::onGame(const ScriptCommand& c) {
    TitleMain* game = gameLayer();
    if (!game) return "the game scene is not running yet (the splash lasts 3.35 s: wait 3.4 first)";
    switch (c.kind) {
        case Kind::Place: {
            const auto drag = pieceDragTo(*game, c.whole[0], c.whole[1], c.whole[2]);
            if (!drag) return "tray slot " + std::to_string(c.whole[0]) + " holds no piece";
            // The piece travels through the same driver call as the drag command, in 3 steps,
            // rather than being written to the board as set-board does.
            driver_.drag(drag->start, drag->finger, 3);
            break;
        }
        case Kind::SetBoard:
            setBoard(*game, c.rows);
            break;
        case Kind::SetTray:
            setTray(*game, c.traySlots);
            break;
        case Kind::SetStock:
            setStock(*game, c.whole[0], c.whole[1]);
            break;
        case Kind::SetJewels:
            setJewels(*game, c.whole[0]);
            break;
        case Kind::SetScore:
            setScore(*game, c.whole[0]);
            break;
        // runCommand passes on just the six kinds above, so no other kind arrives here.
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace launcher
