// A text loaded both where the player reads it and where the code needs it as it is: "Infinity" is
// printed, and returned by a method whose callers parse it and keep it in a field nothing in the class
// reads, so a translation may reach the printed load only. Running the class prints the shown text,
// then the parsed one.
public class KeptTexts {
    static String last;

    static String infinity() {
        return "Infinity";
    }

    public static void main(String[] args) {
        System.out.println("Infinity");
        last = infinity();
        System.out.println(Double.parseDouble(infinity()));
    }
}
