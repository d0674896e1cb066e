package oxtest;

/**
 * Loads the game library from the application class loader, as the activity does: the
 * natives of the host classes bind to it (a load made from native code without a Java
 * caller would belong to the boot loader instead).
 */
public final class LibraryLoader {
    private LibraryLoader() {}

    public static void load(String path) {
        System.load(path);
    }
}
