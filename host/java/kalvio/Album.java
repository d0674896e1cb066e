package kalvio;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.time.Instant;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;
import java.util.concurrent.TimeUnit;

/**
 * The desktop's photo album: a picture is copied into "Oxbow Blocks" in the user's
 * pictures folder (the one xdg-user-dir names, else ~/Pictures) under a dated name that
 * no other file has. The copy is created with O_CREAT|O_EXCL, so a file or link already
 * at a name is never written or followed; it is synced with its folder before it counts
 * as saved, and a copy that fails half-way is removed. The album folder itself must not
 * be a link.
 */
public final class Album {
    public static final String FOLDER = "Oxbow Blocks";
    private static final long LARGEST_PICTURE = 64L << 20;
    private static final int MOST_NAMES = 1000;
    private static final DateTimeFormatter DATED = DateTimeFormatter.ofPattern("yyyy-MM-dd HH-mm-ss");

    private Album() {}

    /**
     * The album folder: FOLDER in the pictures folder that command (xdg-user-dir, run
     * with the argument PICTURES and no shell) prints, else in home's "Pictures" when the
     * tool is missing, fails or prints no absolute folder.
     */
    public static Path folder(String command, String home) {
        Path pictures = Paths.get(home, "Pictures");
        try {
            Process tool = new ProcessBuilder(command, "PICTURES")
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                    .redirectError(ProcessBuilder.Redirect.DISCARD)
                    .start();
            byte[] said;
            try (InputStream out = tool.getInputStream()) {
                said = out.readNBytes(4096);
            }
            if (tool.waitFor(5, TimeUnit.SECONDS) && tool.exitValue() == 0) {
                String line = new String(said, StandardCharsets.UTF_8).strip();
                if (line.startsWith("/") && !line.contains("\n")) pictures = Paths.get(line);
            } else {
                tool.destroyForcibly();
            }
        } catch (IOException e) {
            // The tool is missing: the default folder.
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return pictures.resolve(FOLDER);
    }

    /** Copies source into folder as "Oxbow Blocks DATE.png" (DATE of when, local time); the copy. */
    public static Path save(Path source, Path folder, Instant when) throws IOException {
        BasicFileAttributes attributes =
                Files.readAttributes(source, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (!attributes.isRegularFile()) throw new IOException(source + " is not a plain file");
        if (attributes.size() > LARGEST_PICTURE) throw new IOException(source + " is too large for a picture");
        byte[] picture = Files.readAllBytes(source);
        Files.createDirectories(folder);
        if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) throw new IOException(folder + " is not a folder");

        String dated = FOLDER + " " + DATED.format(when.atZone(ZoneId.systemDefault()));
        for (int n = 1; n <= MOST_NAMES; n++) {
            Path copy = folder.resolve(dated + (n == 1 ? "" : " (" + n + ")") + ".png");
            FileChannel out;
            try {
                out = FileChannel.open(copy, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
            } catch (FileAlreadyExistsException taken) {
                continue;
            }
            try (out) {
                ByteBuffer bytes = ByteBuffer.wrap(picture);
                while (bytes.hasRemaining()) out.write(bytes);
                out.force(true);
            } catch (IOException e) {
                Files.deleteIfExists(copy);
                throw e;
            }
            try (FileChannel dir = FileChannel.open(folder, StandardOpenOption.READ)) {
                dir.force(true);
            }
            return copy;
        }
        throw new IOException(folder + " has no free name for " + dated);
    }
}
