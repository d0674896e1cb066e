package oxtest;

import java.io.IOException;
import java.nio.file.Paths;
import java.time.Instant;
import kalvio.Album;

/** The album's two steps with texts in and out, for the host tests. */
public final class AlbumProbe {
    private AlbumProbe() {}

    public static String folder(String command, String home) {
        return Album.folder(command, home).toString();
    }

    /** The copy's path, or "refused: " and why. */
    public static String save(String source, String folder, long epochSecond) {
        try {
            return Album.save(Paths.get(source), Paths.get(folder), Instant.ofEpochSecond(epochSecond)).toString();
        } catch (IOException e) {
            return "refused: " + e.getMessage();
        }
    }
}
