import java.lang.reflect.Method;

// Strings the walk follows to what takes them: shown, named for reflection, compared, thrown, and handed
// to a method no consumer line names, once as a sentence and once as an id.
public class UseTexts {
    public static void main(String[] args) throws Exception {
        System.out.println("Hello there");
        Method run = UseTexts.class.getMethod("run");
        if (args.length > 0 && args[0].equals("gearbox"))
            throw new IllegalStateException("Broken gear");
        keep("usetexts");
        keep("Press any key");
        run.invoke(null);
        System.out.println(welcome());
        chorus();
    }

    static String welcome() {
        return "Welcome to the workshop";
    }

    // One text shown from more places than a tooltip lists.
    static void chorus() {
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
        System.out.println("Again and again");
    }

    static void keep(String value) {
    }

    public static void run() {
    }
}
