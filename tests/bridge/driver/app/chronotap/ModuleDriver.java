package app.chronotap;

/**
 * The real-JVM tests' own natives (tests/bridge/bridge_test_module.cpp): they drive the engine's
 * frame loop and the game's bridge operations from Java.
 */
public final class ModuleDriver {
    private ModuleDriver() {}

    public static native void startEngine(double frameInterval);
    public static native void stepFrames(int count);
    public static native String[] moduleStaticMethods();
    public static native String[] moduleNativeMethods();
    public static native float getScale();
    /** getScale called from a native thread the JVM does not know yet. */
    public static native float getScaleOnNativeThread();
    public static native float getDisplayMetrics();
    public static native void showBannerAd(boolean show);
    public static native void showAD();
    public static native void showVideo();
    public static native void showShare();
    public static native void showOneButtonBox(String title, String message, String button);
    public static native void showTwoButtonBox(String title, String message, String negative,
            String positive);
    /** The values the screens' callbacks received, in order, space-separated. */
    public static native String callbackResults();
    /** count two-button boxes in a row, inside this one native call. */
    public static native void showBoxesInOneCall(int count);
    public static native int pills();
    public static native void setPills(int pills);
    public static native String alerts();
}
