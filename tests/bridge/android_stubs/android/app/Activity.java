package android.app;

import java.util.ArrayDeque;

/**
 * Compile-time stand-in for the Android SDK class of the same name (test builds only). The UI
 * thread is a queue the test runs.
 */
public class Activity extends android.content.Context {
    /** Test hook: what runOnUiThread was given, in order. */
    public static final ArrayDeque<Runnable> uiThread = new ArrayDeque<>();

    private final android.content.res.Resources resources = new android.content.res.Resources();
    private boolean finishing;

    @Override
    public android.content.res.Resources getResources() {
        return resources;
    }

    public boolean isFinishing() {
        return finishing;
    }

    public void finish() {
        finishing = true;
    }

    public final void runOnUiThread(Runnable action) {
        uiThread.add(action);
    }
}
