package kalvio;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.Instant;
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

    /**
     * Copies the picture into the album (Album) and answers from a host thread whether it
     * was saved. A scripted host never writes outside the game's own folder: its album is
     * "Pictures/Oxbow Blocks" beside the picture.
     */
    public static void saveFileToAlbum(String path, String second) {
        DesktopHost.answerLater("album", () -> onSaveAlbumCallback(saveToAlbum(path)));
    }

    private static boolean saveToAlbum(String path) {
        try {
            if (path == null) throw new IOException("no picture named");
            Path source = Paths.get(path);
            Path folder = DesktopHost.scripted()
                    ? source.resolveSibling("Pictures").resolve(Album.FOLDER)
                    : Album.folder("xdg-user-dir", home());
            DesktopHost.log("album: saved " + Album.save(source, folder, Instant.now()));
            return true;
        } catch (IOException | InvalidPathException e) {
            DesktopHost.log("album: not saved: " + e.getMessage());
            return false;
        }
    }

    /** HOME when it is an absolute path, as xdg-user-dir reads it; else the account's home. */
    private static String home() {
        String home = System.getenv("HOME");
        return home != null && home.startsWith("/") ? home : System.getProperty("user.home");
    }

    public static native void onSaveAlbumCallback(boolean success);
}
