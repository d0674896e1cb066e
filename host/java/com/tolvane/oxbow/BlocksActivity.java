package com.tolvane.oxbow;

import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.concurrent.ConcurrentLinkedQueue;

import kalvio.DesktopHost;
import kalvio.GooglePlay;
import kalvio.VLUnityAd;

/**
 * Desktop stand-in of the game's activity: the static host methods the library calls,
 * the library's native methods, and the control methods the launcher drives it with.
 */
public class BlocksActivity {
    /** The activity object a phone would create; handed to the Play Games bridge. */
    private static final BlocksActivity activity = new BlocksActivity();
    /** Host calls of natives that must run on the main thread, in order. */
    private static final ConcurrentLinkedQueue<Runnable> queued = new ConcurrentLinkedQueue<>();
    private static volatile boolean gameOverAsked = false;
    // Set after a call is queued, cleared by the frame that runs the queue: the launcher
    // reads it (a field, not a call into the VM) at the start of every frame and runs the
    // queue only when it is set.
    private static volatile boolean callsQueued = false;

    private BlocksActivity() {}

    // [SECTION] Host methods called by the library

    public static String getLang() {
        return DesktopHost.language();
    }

    /** Opens http and https links with the desktop's opener; scripted, nothing leaves the process. */
    public static void openURL(String url) {
        if (DesktopHost.scripted()) return;
        if (!isWebLink(url)) {
            DesktopHost.log("not a web link, not opened: " + url);
            return;
        }
        try {
            // The link is one argument of the opener; no shell is involved
            new ProcessBuilder("xdg-open", url)
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                    .redirectError(ProcessBuilder.Redirect.DISCARD)
                    .start();
        } catch (IOException e) {
            DesktopHost.log("could not open " + url + ": " + e.getMessage());
        }
    }

    /** The player agreed to rate; on the desktop the rating counts as done at once. */
    public static void changeReview() {
        DesktopHost.log("rating started");
        if (!DesktopHost.scripted()) queueReviewJewel();
    }

    /** A rewarded video of the host's own; a watched one reaches the library through ViewJewel. */
    public static void videoShow() {
        final boolean ready = DesktopHost.videoReady();
        DesktopHost.log("host video " + (ready ? "shown" : "not ready"));
        if (ready) DesktopHost.answerLater("video", BlocksActivity::queueViewJewel);
    }

    public static void showAchievements() {
        DesktopHost.log("achievements screen");
    }

    public static void gameOver() {
        DesktopHost.log("game over: the game asks to close");
        gameOverAsked = true;
    }

    public static void checkFrontAd() {
        final boolean ready = DesktopHost.frontAdReady();
        DesktopHost.answerLater("front-ad", () -> checkFrontAdCallback(ready));
    }

    public static void displayInterstitial() {
        final boolean ready = DesktopHost.frontAdReady();
        DesktopHost.log("front ad " + (ready ? "shown" : "not ready"));
        DesktopHost.answerLater("front-ad", () -> onInterstitialCallback(ready ? 1 : 0, ready ? "closed" : "not_ready"));
    }

    public static void showLeaderBoard(int id) {
        DesktopHost.log("leaderboard screen " + id);
    }

    public static boolean checkUnityAds(String placement) {
        return DesktopHost.videoReady();
    }

    public static void showUnityAds(String placement) {
        final boolean ready = DesktopHost.videoReady();
        DesktopHost.log("rewarded video " + placement + (ready ? " shown" : " not ready"));
        DesktopHost.answerLater("video", () -> VLUnityAd.nativeOnVideoCompleted(placement, ready));
    }

    // [SECTION] Native methods of the library

    public static native void checkFrontAdCallback(boolean available);

    public static native void onInterstitialCallback(int code, String message);

    public static native void ViewJewel();

    public static native void reviewJewel();

    public static native void returnLang();

    // [SECTION] Control by the launcher

    /** Loads the library as a phone would (running JNI_OnLoad), then creates the activity. */
    public static void start(String libraryPath) {
        System.load(libraryPath);
        GooglePlay.nativeOnActivityCreated(activity, null);
    }

    public static void configure(String language, String country, boolean scripted) {
        DesktopHost.configure(language, country, scripted);
    }

    public static void setVideoReady(boolean ready) {
        DesktopHost.setVideoReady(ready);
    }

    public static void setFrontAdReady(boolean ready) {
        DesktopHost.setFrontAdReady(ready);
    }

    public static int pendingAnswers() {
        return DesktopHost.pendingAnswers();
    }

    public static void queueViewJewel() {
        queued.add(BlocksActivity::ViewJewel);
        callsQueued = true;
    }

    public static void queueReviewJewel() {
        queued.add(BlocksActivity::reviewJewel);
        callsQueued = true;
    }

    /** Main thread, start of every frame: the calls queued so far, in order. */
    public static void runQueued() {
        // Cleared before the queue is looked at: a call queued meanwhile sets it again.
        callsQueued = false;
        // Only those queued before this frame: a native may queue one for the next
        for (int n = queued.size(); n > 0; n--) {
            Runnable call = queued.poll();
            if (call == null) break;
            call.run();
        }
    }

    public static boolean gameOverRequested() {
        return gameOverAsked;
    }

    private static boolean isWebLink(String url) {
        if (url == null) return false;
        try {
            URI uri = new URI(url);
            String scheme = uri.getScheme();
            return ("http".equalsIgnoreCase(scheme) || "https".equalsIgnoreCase(scheme)) && uri.getHost() != null;
        } catch (URISyntaxException e) {
            return false;
        }
    }
}
