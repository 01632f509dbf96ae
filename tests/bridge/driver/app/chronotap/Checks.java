package app.chronotap;

/** The real-JVM tests' checks: the first one that fails ends the test. */
final class Checks {
    private Checks() {}

    static int count;

    static void check(boolean condition, String what) {
        ++count;
        if (!condition) {
            throw new AssertionError(what);
        }
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected.equals(actual),
                what + ": expected <" + expected + "> but was <" + actual + ">");
    }
}
