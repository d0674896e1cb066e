package kalvio;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.util.UUID;

/** Desktop stand-in of the device queries and small requests. */
public final class Platform {
    private Platform() {}

    /** A stable id of this desktop user. */
    public static String getDeviceId() {
        String who = System.getProperty("user.name", "") + "@" + System.getProperty("user.home", "");
        return UUID.nameUUIDFromBytes(who.getBytes(StandardCharsets.UTF_8)).toString();
    }

    public static String getPlatformCountry() {
        return DesktopHost.country();
    }

    public static String getPlatformLanguage() {
        return DesktopHost.language();
    }

    public static String getUUID() {
        return UUID.randomUUID().toString();
    }

    public static void vibrate() {
        DesktopHost.log("vibrate");
    }

    public static void logCrashlytics(String text) {
        DesktopHost.log("crash log: " + text);
    }

    /** Answers from a host thread: saved when the file exists (the desktop has no album). */
    public static void saveFileToAlbum(String path, String second) {
        final boolean exists = path != null && new File(path).isFile();
        DesktopHost.log("album save of " + path + (exists ? "" : " (no such file)"));
        DesktopHost.answerLater("album", () -> onSaveAlbumCallback(exists));
    }

    public static native void onSaveAlbumCallback(boolean success);
}
