package app.chronotap;

import android.app.Activity;
import android.app.AlertDialog;
import android.util.DisplayMetrics;
import android.util.Log;
import java.util.concurrent.Executor;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * The game module's way into the app: advertisements, native message boxes, sharing and two
 * screen measurements, called by the module as static methods; CallFun and AddItem, implemented
 * by the module, report a confirmed message box and an earned pill.
 *
 * <p>Every method returns at once. Dialogs run on the UI thread; the two native calls are always
 * queued to the engine's thread (the executor given to {@link #setUp}), never made from the UI
 * thread. The advertisement and share providers are the app's choice, wired in through
 * {@link Services}.
 */
public final class JniBriage {
    private static final String TAG = "JniBriage";

    private JniBriage() {}

    /** The app's advertisement and share providers. Called on the UI thread. */
    public interface Services {
        void setBannerVisible(Activity activity, boolean visible);

        void showInterstitial(Activity activity);

        /** Plays a rewarded video; runs onRewarded when the player has earned the reward. */
        void showRewardedVideo(Activity activity, Runnable onRewarded);

        /** Opens the WeChat share panel; runs onRewarded when the share has earned its reward. */
        void shareToWeixin(Activity activity, Runnable onRewarded);
    }

    private static volatile Activity activity;
    private static volatile Executor engineThread;
    private static volatile Services services;
    // The banner state last asked for; touched on the UI thread only.
    private static Boolean bannerVisible;

    /**
     * Called by the activity before the engine starts. engineThread runs tasks on the engine's
     * thread (for a GLSurfaceView: its queueEvent). services may be null: no adverts, no shares.
     */
    public static void setUp(Activity host, Executor engine, Services providers) {
        activity = host;
        engineThread = engine;
        services = providers;
    }

    /** Called by the activity when it is destroyed: dialogs and adverts stop being shown. */
    public static void tearDown() {
        activity = null;
        services = null;
    }

    // ---- called by the module, on the engine's thread ----

    /**
     * The screen density. With {@link #getDisplayMetrics} it places the home screen's layout
     * getDisplayMetrics() * 50 / getScale() design points higher; both answer the density, so the
     * offset is 50 points on every screen, as the layout was drawn for.
     */
    public static float getScale() {
        return density();
    }

    public static float getDisplayMetrics() {
        return density();
    }

    public static void showAdBanner(boolean show) {
        onUiThread(host -> {
            Services providers = services;
            if (providers == null || Boolean.valueOf(show).equals(bannerVisible)) {
                return;
            }
            bannerVisible = show;
            providers.setBannerVisible(host, show);
        });
    }

    public static void showInterstitial() {
        onUiThread(host -> {
            Services providers = services;
            if (providers != null) {
                providers.showInterstitial(host);
            }
        });
    }

    /** One button labelled button; pressing it closes the box and confirms it. */
    public static void messageBoxC(String title, String message, String button, String again) {
        onUiThread(host -> new AlertDialog.Builder(host)
                .setTitle(title)
                .setMessage(message)
                // The game waits for this confirmation: the box cannot be dismissed without it.
                .setCancelable(false)
                .setPositiveButton(button, (dialog, which) -> toEngine(JniBriage::CallFun))
                .show());
    }

    /** The positive button confirms; the negative one and dismissing only close the box. */
    public static void messageBoxCC(String title, String message, String negative,
            String positive) {
        onUiThread(host -> new AlertDialog.Builder(host)
                .setTitle(title)
                .setMessage(message)
                .setCancelable(true)
                .setNegativeButton(negative, null)
                .setPositiveButton(positive, (dialog, which) -> toEngine(JniBriage::CallFun))
                .show());
    }

    public static void showUnityAds() {
        onUiThread(host -> {
            Services providers = services;
            if (providers != null) {
                providers.showRewardedVideo(host, once(() -> toEngine(JniBriage::AddItem)));
            }
        });
    }

    public static void shareToWeixin() {
        onUiThread(host -> {
            Services providers = services;
            if (providers != null) {
                providers.shareToWeixin(host, once(() -> toEngine(JniBriage::AddItem)));
            }
        });
    }

    // ---- implemented by the module; call them on the engine's thread only ----

    /** The player confirmed the last message box. */
    public static native void CallFun();

    /** The player earned one pill. */
    public static native void AddItem();

    // ---- helpers ----

    private interface HostTask {
        void run(Activity host);
    }

    private static float density() {
        Activity host = activity;
        if (host == null) {
            return 1.0f;
        }
        DisplayMetrics metrics = host.getResources().getDisplayMetrics();
        return metrics.density > 0 ? metrics.density : 1.0f;
    }

    private static void onUiThread(HostTask task) {
        Activity host = activity;
        if (host == null || host.isFinishing()) {
            Log.w(TAG, "no activity: bridge call dropped");
            return;
        }
        host.runOnUiThread(() -> task.run(host));
    }

    private static void toEngine(Runnable call) {
        Executor engine = engineThread;
        if (engine == null) {
            Log.w(TAG, "no engine thread: native call dropped");
            return;
        }
        engine.execute(call);
    }

    // A provider may report a reward more than once; it counts once.
    private static Runnable once(Runnable reward) {
        AtomicBoolean done = new AtomicBoolean();
        return () -> {
            if (done.compareAndSet(false, true)) {
                reward.run();
            }
        };
    }
}
