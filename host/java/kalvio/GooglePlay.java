package kalvio;

/** The Play Games bridge: the activity's creation and results, handed to the library. */
public final class GooglePlay {
    private GooglePlay() {}

    public static native void nativeOnActivityCreated(Object activity, Object savedState);

    public static native void nativeOnActivityResult(Object activity, int requestCode, int resultCode, Object data);
}
