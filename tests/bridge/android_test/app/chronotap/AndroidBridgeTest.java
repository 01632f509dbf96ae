package app.chronotap;

import static app.chronotap.Checks.check;
import static app.chronotap.Checks.checkEquals;

import android.app.Activity;
import android.app.AlertDialog;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The Android JniBriage (android/) with the module in a real JVM, android.* stood in for: dialogs
 * go to the UI thread, button presses and rewards reach the module only through the engine's
 * thread, and the module's callbacks and pills follow. Runs under -Xcheck:jni.
 */
public final class AndroidBridgeTest {
    private AndroidBridgeTest() {}

    static final ArrayDeque<Runnable> engineThread = new ArrayDeque<>();

    /** Providers that record what they were asked and keep the reward callbacks. */
    static final class RecordingServices implements JniBriage.Services {
        final List<Boolean> banner = new ArrayList<>();
        int interstitials;
        final List<Runnable> rewards = new ArrayList<>();

        @Override
        public void setBannerVisible(Activity activity, boolean visible) {
            banner.add(visible);
        }

        @Override
        public void showInterstitial(Activity activity) {
            ++interstitials;
        }

        @Override
        public void showRewardedVideo(Activity activity, Runnable onRewarded) {
            rewards.add(onRewarded);
        }

        @Override
        public void shareToWeixin(Activity activity, Runnable onRewarded) {
            rewards.add(onRewarded);
        }
    }

    static void runUiThread() {
        while (!Activity.uiThread.isEmpty()) {
            Activity.uiThread.poll().run();
        }
    }

    static void runEngineThread() {
        while (!engineThread.isEmpty()) {
            engineThread.poll().run();
        }
    }

    static AlertDialog lastDialog() {
        return AlertDialog.shown.get(AlertDialog.shown.size() - 1);
    }

    static void messageBoxes() {
        ModuleDriver.showOneButtonBox("時間旅行 😀", "", "Confirm");
        check(AlertDialog.shown.isEmpty(), "the dialog is built on the UI thread");
        runUiThread();
        AlertDialog box = lastDialog();
        checkEquals("時間旅行 😀", box.title.toString(), "title");
        checkEquals("", box.message.toString(), "message");
        checkEquals("Confirm", box.positiveText.toString(), "the one button");
        check(box.negativeText == null, "one button only");
        check(!box.cancelable, "the one-button box waits for its button");

        box.press(AlertDialog.BUTTON_POSITIVE);
        checkEquals("", ModuleDriver.callbackResults(), "CallFun waits for the engine's thread");
        checkEquals(1, engineThread.size(), "one CallFun queued");
        runEngineThread();
        ModuleDriver.stepFrames(3);
        checkEquals("1", ModuleDriver.callbackResults(), "the box's callback got 1");

        ModuleDriver.showTwoButtonBox("2015", "Travel?", "Cancel", "Confirm");
        runUiThread();
        box = lastDialog();
        checkEquals(Arrays.asList("2015", "Travel?", "Cancel", "Confirm"),
                Arrays.asList(box.title.toString(), box.message.toString(),
                        box.negativeText.toString(), box.positiveText.toString()),
                "two-button box texts");
        check(box.cancelable, "a two-button box may be dismissed");
        box.press(AlertDialog.BUTTON_NEGATIVE);
        check(engineThread.isEmpty(), "the negative button calls nothing");
        ModuleDriver.showTwoButtonBox("2015", "Travel?", "Cancel", "Confirm");
        runUiThread();
        lastDialog().press(AlertDialog.BUTTON_POSITIVE);
        runEngineThread();
        ModuleDriver.stepFrames(3);
        checkEquals("1 1", ModuleDriver.callbackResults(), "the positive button confirms");
    }

    static void advertsAndRewards(RecordingServices services) {
        ModuleDriver.showBannerAd(true);
        ModuleDriver.showBannerAd(true);
        ModuleDriver.showBannerAd(false);
        ModuleDriver.showAD();
        runUiThread();
        checkEquals(Arrays.asList(true, false), services.banner, "the banner, twice is harmless");
        checkEquals(1, services.interstitials, "interstitials");

        ModuleDriver.setPills(0);
        ModuleDriver.showVideo();
        ModuleDriver.showShare();
        runUiThread();
        checkEquals(2, services.rewards.size(), "video and share asked of the providers");
        for (Runnable reward : services.rewards) {
            reward.run();
            reward.run();
        }
        checkEquals(0, ModuleDriver.pills(), "AddItem waits for the engine's thread");
        checkEquals(2, engineThread.size(), "each reward counts once");
        runEngineThread();
        ModuleDriver.stepFrames(3);
        checkEquals(2, ModuleDriver.pills(), "two pills earned");
    }

    static void measurements(Activity activity) {
        activity.getResources().getDisplayMetrics().density = 2.5f;
        checkEquals(2.5f, ModuleDriver.getScale(), "getScale is the density");
        checkEquals(2.5f, ModuleDriver.getDisplayMetrics(), "getDisplayMetrics is the density");
    }

    static void withoutActivity() {
        JniBriage.tearDown();
        ModuleDriver.showOneButtonBox("t", "", "OK");
        ModuleDriver.showAD();
        check(Activity.uiThread.isEmpty(), "nothing is shown without an activity");
        checkEquals(1.0f, ModuleDriver.getScale(), "the measurements fall back to 1.0");
    }

    public static void main(String[] args) {
        System.loadLibrary("chronotap_bridge_test");
        ModuleDriver.startEngine(0.004);
        Activity activity = new Activity();
        RecordingServices services = new RecordingServices();
        JniBriage.setUp(activity, engineThread::add, services);
        try {
            messageBoxes();
            advertsAndRewards(services);
            measurements(activity);
            withoutActivity();
        } catch (AssertionError failure) {
            System.out.println("android bridge test FAILED: " + failure.getMessage());
            System.exit(1);
        }
        System.out.println("android bridge test passed: " + Checks.count + " checks");
    }
}
