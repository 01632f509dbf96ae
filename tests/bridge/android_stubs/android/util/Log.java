package android.util;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public final class Log {
    private Log() {}

    public static int w(String tag, String message) {
        System.err.println(tag + ": " + message);
        return 0;
    }
}
