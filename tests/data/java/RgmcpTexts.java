// A class whose texts hold the marker RGMCP: the string list ends at it, the texts after it are
// not shown, yet the class keeps and prints them all.
public class RgmcpTexts {
    static final String[] TEXTS = {
        "Before the marker",
        "RGMCP",
        "After the marker",
    };

    public static void main(String[] args) {
        for (String text : TEXTS) {
            System.out.println(text);
        }
    }
}
