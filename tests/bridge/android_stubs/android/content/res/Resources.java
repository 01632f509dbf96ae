package android.content.res;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public class Resources {
    private final android.util.DisplayMetrics metrics = new android.util.DisplayMetrics();

    public android.util.DisplayMetrics getDisplayMetrics() {
        return metrics;
    }
}
