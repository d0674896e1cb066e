package oxtest;

/** An activity without the methods the library asks for. */
public final class BareActivity {
    private BareActivity() {}
}
