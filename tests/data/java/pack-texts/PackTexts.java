// Texts a player reads that a pack must carry exactly as they are: blanks at their ends, "=", a
// backslash, a text that looks marked, line breaks, a tab, colour codes, a bracket or a semicolon in
// front; one that also names a method and one that the code also compares. Running the class prints
// each once, in this order.
public class PackTexts {
    public static void Start() {}

    public static void main(String[] args) throws Exception {
        System.out.println("  Leading blanks");
        System.out.println("Trailing blanks  ");
        System.out.println("Mana=%d");
        System.out.println("Saved in C:\\Games");
        System.out.println("~\"Looks marked\"");
        System.out.println("Line one\nLine two");
        System.out.println("\tTabbed in");
        System.out.println("§aGreen §lbold");
        System.out.println("[Shift] to sneak");
        System.out.println("; not a comment");
        System.out.println("Start");
        PackTexts.class.getMethod("Start");
        System.out.println("Quiet mode");
        if ("Quiet mode".equals(args.length > 0 ? args[0] : ""))
            Class.forName("java.lang.String");
    }
}
