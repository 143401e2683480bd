// A class whose texts are shown, found by reflection, compared, or both: tst_cli_uses translates them.
public class Guarded {
    public void Start() {}

    public void Stop() {}

    public static void main(String[] args) throws Exception {
        System.out.println("Hello there");
        try {
            Class.forName("Loaded Later");
        } catch (ClassNotFoundException e) {
            // no class goes by that name; the lookup is what counts
        }
        System.out.println("Start");
        Guarded.class.getMethod("Start");
        System.out.println("Stop");
        Guarded.class.getMethod("Stop");
        System.out.println("Quiet mode");
        if ("Quiet mode".equals(System.getProperty("orvane.mode")))
            System.out.println("quiet");
    }
}
