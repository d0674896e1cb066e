package oxtest;

/**
 * A host class for the tests of the call family: one static method per member of the
 * family, each noting how it was called and answering from its arguments, plus methods
 * that throw or answer null.
 */
public final class HostDouble {
    private static volatile String lastCall = "";
    private static volatile int calls = 0;

    private HostDouble() {}

    /** How the last method was called, e.g. "v(s:abc,i:3)". */
    public static String lastCall() {
        return lastCall;
    }

    public static int calls() {
        return calls;
    }

    private static void note(String call) {
        lastCall = call;
        calls++;
    }

    // void

    public static void v() {
        note("v()");
    }

    public static void v(int a) {
        note("v(i:" + a + ")");
    }

    public static void v(boolean a) {
        note("v(z:" + a + ")");
    }

    public static void v(long a) {
        note("v(j:" + a + ")");
    }

    public static void v(String a) {
        note("v(s:" + a + ")");
    }

    public static void v(String a, String b) {
        note("v(s:" + a + ",s:" + b + ")");
    }

    public static void v(String a, int b) {
        note("v(s:" + a + ",i:" + b + ")");
    }

    public static void v(String a, String b, String c) {
        note("v(s:" + a + ",s:" + b + ",s:" + c + ")");
    }

    public static void v(String a, String b, String c, String d) {
        note("v(s:" + a + ",s:" + b + ",s:" + c + ",s:" + d + ")");
    }

    public static void v(String a, double b, String c, String d, String e) {
        note("v(s:" + a + ",d:" + b + ",s:" + c + ",s:" + d + ",s:" + e + ")");
    }

    // int

    public static int i() {
        note("i()");
        return -7;
    }

    public static int i(int a) {
        note("i(i:" + a + ")");
        return a * 2;
    }

    /** The number of characters (code points) Java sees. */
    public static int i(String a) {
        note("i(s:" + a + ")");
        return a.codePointCount(0, a.length());
    }

    public static int i(String a, int b) {
        note("i(s:" + a + ",i:" + b + ")");
        return a.length() + b;
    }

    public static int i(String a, String b) {
        note("i(s:" + a + ",s:" + b + ")");
        return a.compareTo(b) < 0 ? -1 : 1;
    }

    // boolean

    public static boolean z() {
        note("z()");
        return true;
    }

    public static boolean z(int a) {
        note("z(i:" + a + ")");
        return a > 0;
    }

    public static boolean z(String a) {
        note("z(s:" + a + ")");
        return a.equals("yes");
    }

    public static boolean z(String a, int b) {
        note("z(s:" + a + ",i:" + b + ")");
        return a.length() == b;
    }

    // long

    public static long j() {
        note("j()");
        return 1L << 40;
    }

    public static long j(int a) {
        note("j(i:" + a + ")");
        return (long) a << 33;
    }

    public static long j(String a) {
        note("j(s:" + a + ")");
        return -Long.parseLong(a);
    }

    // String

    public static String s() {
        note("s()");
        return "plain";
    }

    public static String s(int a) {
        note("s(i:" + a + ")");
        return "#" + a;
    }

    /** Answers its argument: the round trip of a string. */
    public static String s(String a) {
        note("s(s:" + a + ")");
        return a;
    }

    /** A string Java builds itself, from UTF-16 units (a lone surrogate among them). */
    public static String units(String hex) {
        note("units(s:" + hex + ")");
        StringBuilder out = new StringBuilder();
        for (String unit : hex.split(" ")) out.append((char) Integer.parseInt(unit, 16));
        return out.toString();
    }

    public static String nothing() {
        note("nothing()");
        return null;
    }

    public static void fails() {
        note("fails()");
        throw new IllegalStateException("the host failed");
    }

    public static String failsWithText(String a) {
        note("failsWithText(s:" + a + ")");
        throw new IllegalArgumentException("bad " + a);
    }
}
