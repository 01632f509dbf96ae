package chronotap.check;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

/** Checks that a bridge class declares the Java side's contract, method by method. */
public final class ContractCheck {
    private ContractCheck() {}

    /** Name and JNI descriptor of every public static method the module calls. */
    public static final String[][] STATIC_METHODS = {
        {"getScale", "()F"},
        {"getDisplayMetrics", "()F"},
        {"showAdBanner", "(Z)V"},
        {"showInterstitial", "()V"},
        {"messageBoxC", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"messageBoxCC", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"showUnityAds", "()V"},
        {"shareToWeixin", "()V"},
    };
    /** The static native methods the module exports. */
    public static final String[][] NATIVE_METHODS = {
        {"CallFun", "()V"},
        {"AddItem", "()V"},
    };

    /** The JNI descriptor of a method, as GetStaticMethodID expects it. */
    public static String descriptor(Method method) {
        StringBuilder text = new StringBuilder("(");
        for (Class<?> type : method.getParameterTypes()) {
            text.append(descriptor(type));
        }
        return text.append(')').append(descriptor(method.getReturnType())).toString();
    }

    private static String descriptor(Class<?> type) {
        if (type.isArray()) {
            return type.getName().replace('.', '/');
        }
        if (!type.isPrimitive()) {
            return "L" + type.getName().replace('.', '/') + ";";
        }
        if (type == void.class) return "V";
        if (type == boolean.class) return "Z";
        if (type == byte.class) return "B";
        if (type == char.class) return "C";
        if (type == short.class) return "S";
        if (type == int.class) return "I";
        if (type == long.class) return "J";
        if (type == float.class) return "F";
        return "D";
    }

    /** What is wrong with `bridge`; empty when it fulfils the contract. */
    public static List<String> problems(Class<?> bridge) {
        List<String> problems = new ArrayList<>();
        if (!bridge.getName().equals("app.chronotap.JniBriage")) {
            problems.add("the bridge class is " + bridge.getName());
        }
        if (!Modifier.isPublic(bridge.getModifiers())) {
            problems.add("the bridge class is not public");
        }
        check(bridge, STATIC_METHODS, false, problems);
        check(bridge, NATIVE_METHODS, true, problems);
        return problems;
    }

    private static void check(Class<?> bridge, String[][] methods, boolean isNative,
            List<String> problems) {
        for (String[] expected : methods) {
            Method found = null;
            for (Method method : bridge.getDeclaredMethods()) {
                if (method.getName().equals(expected[0]) && descriptor(method).equals(expected[1])) {
                    found = method;
                }
            }
            String name = expected[0] + expected[1];
            if (found == null) {
                problems.add("no method " + name);
                continue;
            }
            int modifiers = found.getModifiers();
            if (!Modifier.isStatic(modifiers)) {
                problems.add(name + " is not static");
            }
            if (!isNative && !Modifier.isPublic(modifiers)) {
                problems.add(name + " is not public");
            }
            if (Modifier.isNative(modifiers) != isNative) {
                problems.add(name + (isNative ? " is not native" : " is native"));
            }
        }
    }

    /** Checks the class named on the command line; exit status 1 with the problems listed. */
    public static void main(String[] args) throws ClassNotFoundException {
        Class<?> bridge = Class.forName(args[0], false, ContractCheck.class.getClassLoader());
        List<String> problems = problems(bridge);
        for (String problem : problems) {
            System.out.println("contract: " + problem);
        }
        if (!problems.isEmpty()) {
            System.exit(1);
        }
        System.out.println("contract: " + bridge.getName() + " fulfils the bridge contract");
    }
}
