package app.chronotap;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.List;

/**
 * The bridge class as the real-JVM test provides it: it records every call and, like the app's
 * Java side, queues the native calls for the engine's thread (the test runs the queue).
 */
public final class JniBriage {
    private JniBriage() {}

    static final List<String> calls = new ArrayList<>();
    static final List<String[]> texts = new ArrayList<>();
    static final ArrayDeque<Runnable> engineQueue = new ArrayDeque<>();
    static float scale = 2.0f;
    static float displayMetrics = 3.0f;
    static boolean throwNext;

    private static void record(String call) {
        calls.add(call);
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("thrown by " + call);
        }
    }

    public static float getScale() {
        record("getScale()");
        return scale;
    }

    public static float getDisplayMetrics() {
        record("getDisplayMetrics()");
        return displayMetrics;
    }

    public static void showAdBanner(boolean show) {
        record("showAdBanner(" + show + ")");
    }

    public static void showInterstitial() {
        record("showInterstitial()");
    }

    public static void messageBoxC(String title, String message, String button, String again) {
        texts.add(new String[] {title, message, button, again});
        record("messageBoxC");
    }

    public static void messageBoxCC(String title, String message, String negative,
            String positive) {
        texts.add(new String[] {title, message, negative, positive});
        record("messageBoxCC");
    }

    /** A watched video: the reward arrives later, on the engine's thread. */
    public static void showUnityAds() {
        record("showUnityAds()");
        engineQueue.add(JniBriage::AddItem);
    }

    public static void shareToWeixin() {
        record("shareToWeixin()");
        engineQueue.add(JniBriage::AddItem);
    }

    public static native void CallFun();

    public static native void AddItem();
}
