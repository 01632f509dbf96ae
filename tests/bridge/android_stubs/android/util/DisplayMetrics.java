package android.util;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public class DisplayMetrics {
    public float density = 1.0f;
    public int widthPixels;
    public int heightPixels;
}
