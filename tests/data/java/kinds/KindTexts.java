import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;

// Texts that share the constant pool with names on purpose, so the string list has to tell the texts
// a player reads from the names the class runs by: the method Start and the text "Start" are one pool
// entry, and so are the field Energy and the text "Energy". Running the class prints its texts one a
// line, in the order of main.
public class KindTexts {
    // A configuration comment as mods keep them: retained at run time and read through reflection.
    @Retention(RetentionPolicy.RUNTIME)
    @Target({ElementType.FIELD, ElementType.METHOD})
    public @interface Comment {
        String comment();

        String[] tags() default {"general"};

        Class<?> owner() default Object.class;

        int order() default 0;
    }

    // A compile-time constant: its field carries the text in a ConstantValue attribute.
    @Comment(comment = "Shown when the workshop opens", tags = {"screens", "welcome"}, order = 2)
    public static final String GREETING = "Welcome to the workshop";

    // The comment's text is also the name of the method below.
    @Comment(comment = "Start")
    public static String Energy = "Energy";

    public static String Start() {
        return "Start";
    }

    static String metal(String key) {
        switch (key) {
        case "iron":
            return "Iron Ingot";
        case "gold":
            return "Gold Ingot";
        default:
            return "Unknown metal";
        }
    }

    public static void main(String[] args) {
        System.out.println(Start());
        System.out.println(Energy);
        System.out.println(GREETING);
        System.out.println(metal("iron"));
        System.out.println(metal("gold"));
        System.out.println(metal("tin"));
    }
}
