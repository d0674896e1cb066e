package kalvio;

/** Desktop stand-in of the banner and native express ads: placeholders that only log. */
public final class VLAdmob {
    private VLAdmob() {}

    public static void createBanner(String adUnitId, int position) {
        DesktopHost.log("banner placeholder " + adUnitId + " at position " + position);
    }

    public static void showBanner() {
        DesktopHost.log("banner shown");
    }

    public static void hideBanner() {
        DesktopHost.log("banner hidden");
    }

    public static void createNativeExpressAdView(String adUnitId, int position) {
        DesktopHost.log("native express placeholder " + adUnitId + " at position " + position);
    }

    public static void showNativeExpressAdView() {
        DesktopHost.log("native express view shown");
    }

    public static void hideNativeExpressAdView() {
        DesktopHost.log("native express view hidden");
    }
}
