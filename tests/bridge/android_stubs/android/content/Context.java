package android.content;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public abstract class Context {
    public abstract android.content.res.Resources getResources();
}
