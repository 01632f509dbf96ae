package android.app;

/** Compile-time stand-in for the Android SDK class of the same name (test builds only). */
public class Activity extends android.content.Context {
    @Override
    public android.content.res.Resources getResources() {
        return new android.content.res.Resources();
    }

    public boolean isFinishing() {
        return false;
    }

    public final void runOnUiThread(Runnable action) {
        action.run();
    }
}
