package kalvio;

/** The rewarded-video bridge: the library's answer entry for a finished video. */
public final class VLUnityAd {
    private VLUnityAd() {}

    public static native void nativeOnVideoCompleted(String placement, boolean completed);
}
