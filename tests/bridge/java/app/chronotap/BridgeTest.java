package app.chronotap;

import static app.chronotap.Checks.check;
import static app.chronotap.Checks.checkEquals;

import chronotap.check.ContractCheck;
import java.lang.reflect.Method;
import java.util.Arrays;
import java.util.List;

/**
 * The module inside a real JVM: every bridge call reaches the recording JniBriage with its
 * exact name, signature and texts, and CallFun/AddItem come back through the exported natives.
 * Runs under -Xcheck:jni; exit status 1 on the first failed check.
 */
public final class BridgeTest {
    private BridgeTest() {}

    static void runEngineQueue() {
        while (!JniBriage.engineQueue.isEmpty()) {
            JniBriage.engineQueue.poll().run();
        }
    }

    static void contract() {
        List<String> problems = ContractCheck.problems(JniBriage.class);
        check(problems.isEmpty(), "the test's JniBriage breaks the contract: " + problems);
        String[] statics = new String[ContractCheck.STATIC_METHODS.length];
        for (int i = 0; i < statics.length; ++i) {
            statics[i] = ContractCheck.STATIC_METHODS[i][0] + ContractCheck.STATIC_METHODS[i][1];
        }
        checkEquals(Arrays.asList(statics), Arrays.asList(ModuleDriver.moduleStaticMethods()),
                "the module's static methods");
        checkEquals(Arrays.asList("CallFun()V", "AddItem()V"), Arrays.asList(ModuleDriver.moduleNativeMethods()),
                "the module's natives");
        for (Method method : JniBriage.class.getDeclaredMethods()) {
            if (java.lang.reflect.Modifier.isNative(method.getModifiers())) {
                check(method.getParameterCount() == 0, method + " takes nothing");
            }
        }
    }

    static void everyCallReachesJava() {
        JniBriage.calls.clear();
        ModuleDriver.showBannerAd(true);
        ModuleDriver.showBannerAd(false);
        ModuleDriver.showAD();
        ModuleDriver.showVideo();
        ModuleDriver.showShare();
        check(Math.abs(ModuleDriver.getScale() - 2.0f) < 1e-6f, "getScale answers Java's value");
        check(Math.abs(ModuleDriver.getDisplayMetrics() - 3.0f) < 1e-6f, "getDisplayMetrics answers Java's value");
        ModuleDriver.showOneButtonBox("t", "m", "Confirm");
        ModuleDriver.showTwoButtonBox("t", "m", "Cancel", "Confirm");
        checkEquals(Arrays.asList("showAdBanner(true)", "showAdBanner(false)", "showInterstitial()",
                        "showUnityAds()", "shareToWeixin()", "getScale()", "getDisplayMetrics()",
                        "messageBoxC", "messageBoxCC"),
                JniBriage.calls, "calls");
        checkEquals("", ModuleDriver.alerts(), "no alert while the Java side answers");
        JniBriage.engineQueue.clear();
    }

    static void textsArriveIntact() {
        String[][] cases = {
            {"Stage clear", "", "Confirm"},
            {"時間旅行 ⏰ 20XX", "Путешествие во времени", "确认"},
            {"emoji 😀🕰️ and a flag 🇯🇵", "mixed: Ä ß é ñ ا ع ह 한", "OK 👍"},
            {"quote \" backslash \\ tab \t", "new\nline", "a\u0000b"},
        };
        for (String[] c : cases) {
            JniBriage.texts.clear();
            ModuleDriver.showOneButtonBox(c[0], c[1], c[2]);
            checkEquals(1, JniBriage.texts.size(), "one box for " + c[0]);
            checkEquals(Arrays.asList(c[0], c[1], c[2], c[2]), Arrays.asList(JniBriage.texts.get(0)),
                    "one-button box texts, the label twice");
        }
        JniBriage.texts.clear();
        ModuleDriver.showTwoButtonBox("标题 🎯", "内容", "取消", "确定");
        checkEquals(Arrays.asList("标题 🎯", "内容", "取消", "确定"),
                Arrays.asList(JniBriage.texts.get(0)), "two-button box texts in order");
        // Many boxes inside one native call: CheckJNI warns unless every local reference made
        // for them is released.
        JniBriage.texts.clear();
        ModuleDriver.showBoxesInOneCall(100);
        checkEquals(100, JniBriage.texts.size(), "boxes shown in one native call");
    }

    static void confirmationBeforeAnyBox() {
        JniBriage.CallFun();
        ModuleDriver.stepFrames(10);
        checkEquals("", ModuleDriver.callbackResults(), "CallFun before any box does nothing");
    }

    static void confirmations() {
        // Frames of 4 ms: the 10 ms delay ends in the third frame after the confirmation.
        ModuleDriver.stepFrames(10);
        checkEquals("", ModuleDriver.callbackResults(), "no confirmation without CallFun");
        ModuleDriver.showOneButtonBox("t", "", "Confirm");
        JniBriage.CallFun();
        checkEquals("", ModuleDriver.callbackResults(), "the callback never runs inside CallFun");
        ModuleDriver.stepFrames(2);
        checkEquals("", ModuleDriver.callbackResults(), "nothing before 0.01 s");
        ModuleDriver.stepFrames(1);
        checkEquals("1", ModuleDriver.callbackResults(), "1 delivered 0.01 s later");

        JniBriage.CallFun();
        JniBriage.CallFun();
        ModuleDriver.stepFrames(3);
        checkEquals("1 1 1", ModuleDriver.callbackResults(), "the stored box's callback runs again");
    }

    static void pillRewards() {
        ModuleDriver.setPills(4);
        JniBriage.AddItem();
        JniBriage.AddItem();
        JniBriage.AddItem();
        checkEquals(4, ModuleDriver.pills(), "the rewards wait for the frame loop");
        ModuleDriver.stepFrames(3);
        checkEquals(7, ModuleDriver.pills(), "three AddItem in one frame add three pills");

        ModuleDriver.showVideo();
        ModuleDriver.showShare();
        runEngineQueue();
        ModuleDriver.stepFrames(3);
        checkEquals(9, ModuleDriver.pills(), "video and share each earned a pill");
    }

    static void fromANativeThread() {
        JniBriage.calls.clear();
        check(Math.abs(ModuleDriver.getScaleOnNativeThread() - 2.0f) < 1e-6f,
                "a native thread reaches Java's getScale");
        checkEquals(Arrays.asList("getScale()"), JniBriage.calls, "calls from a native thread");
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            check(!thread.getName().equals("chronotap native"),
                    "the native thread was detached when it ended");
        }
    }

    static void javaExceptions() {
        JniBriage.throwNext = true;
        ModuleDriver.showAD();
        JniBriage.throwNext = true;
        check(ModuleDriver.getScale() == 1.0f, "a measurement that threw falls back to 1.0");
        JniBriage.calls.clear();
        ModuleDriver.showAD();
        checkEquals(Arrays.asList("showInterstitial()"), JniBriage.calls, "calls go on after a throw");
    }

    public static void main(String[] args) {
        System.loadLibrary("chronotap_bridge_test");
        ModuleDriver.startEngine(0.004);
        try {
            confirmationBeforeAnyBox();
            contract();
            everyCallReachesJava();
            textsArriveIntact();
            confirmations();
            pillRewards();
            fromANativeThread();
            javaExceptions();
        } catch (AssertionError failure) {
            System.out.println("bridge test FAILED: " + failure.getMessage());
            System.exit(1);
        }
        System.out.println("bridge test passed: " + Checks.count + " checks");
    }
}
