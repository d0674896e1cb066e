package kalvio;

import java.util.Locale;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * What the desktop stand-ins of the host share: what they report (language, country),
 * whether a rewarded video and a front ad are ready, the scripted switch, and the host
 * threads that deliver answers later.
 */
public final class DesktopHost {
    /** How long a simulated ad or video takes on the desktop. */
    private static final long DESKTOP_ANSWER_DELAY_MS = 500;

    private static volatile String language = "";
    private static volatile String country = "";
    private static volatile boolean scripted = false;
    private static volatile boolean videoReady = true;
    private static volatile boolean frontAdReady = true;
    private static final AtomicInteger pending = new AtomicInteger();
    private static final AtomicInteger threadNumber = new AtomicInteger();

    private DesktopHost() {}

    /** Null or empty language and country mean the system locale's. */
    public static void configure(String configuredLanguage, String configuredCountry, boolean isScripted) {
        language = configuredLanguage == null ? "" : configuredLanguage;
        country = configuredCountry == null ? "" : configuredCountry;
        scripted = isScripted;
    }

    public static String language() {
        return language.isEmpty() ? Locale.getDefault().getLanguage() : language;
    }

    public static String country() {
        return country.isEmpty() ? Locale.getDefault().getCountry() : country;
    }

    /** True: never leave the process; links and ads are only answered as configured. */
    public static boolean scripted() {
        return scripted;
    }

    public static void setVideoReady(boolean ready) {
        videoReady = ready;
    }

    public static boolean videoReady() {
        return videoReady;
    }

    public static void setFrontAdReady(boolean ready) {
        frontAdReady = ready;
    }

    public static boolean frontAdReady() {
        return frontAdReady;
    }

    /** Answers started on a host thread whose native call has not returned yet. */
    public static int pendingAnswers() {
        return pending.get();
    }

    /** Runs answer on a new host thread after the simulated wait (none when scripted). */
    public static void answerLater(String threadName, Runnable answer) {
        startAnswer(threadName, scripted ? 0 : DESKTOP_ANSWER_DELAY_MS, answer);
    }

    /** Runs answer on a new thread at once (the community SDK's own callbacks). */
    public static void answerNow(String threadName, Runnable answer) {
        startAnswer(threadName, 0, answer);
    }

    /** One line of the desktop host's log, on standard error when OX_SYSTEM_LOG is set. */
    public static void log(String line) {
        if (System.getenv("OX_SYSTEM_LOG") != null) System.err.println("I/host: " + line);
    }

    private static void startAnswer(String threadName, long delayMs, Runnable answer) {
        pending.incrementAndGet();
        Thread thread = new Thread(() -> {
            try {
                if (delayMs > 0) Thread.sleep(delayMs);
                answer.run();
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            } finally {
                pending.decrementAndGet();
            }
        }, threadName + "-" + threadNumber.incrementAndGet());
        thread.setDaemon(true);
        thread.start();
    }
}
