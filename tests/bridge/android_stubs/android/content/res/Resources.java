package android.content.res;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public class Resources {
    public android.util.DisplayMetrics getDisplayMetrics() {
        return new android.util.DisplayMetrics();
    }
}
