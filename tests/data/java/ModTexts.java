// Display texts as a mod keeps them: each one is a string constant of this class. Running the class
// prints every text on its own line, in the order below, so a test sees which texts the class holds.
public class ModTexts {
    static final String[] TEXTS = {
        "Start",
        "  Start",
        "Press a key",
        "Iron Sword",
        "Open the gate",
        "Name:\tSteve",
        "Saves in C:\\Games\\World",
        "Café",
        // 311 bytes: its length needs both length bytes, so the string list never shows it.
        "The old miner left a note at the bottom of the shaft. It says that the deepest caves hold "
            + "diamonds, redstone and gold, but also creepers that wait in the dark for anyone who "
            + "forgets to bring torches. Read it twice, pack food for three days, and tell a friend "
            + "where you went before climbing down the long ladder.",
    };

    private final String owner;
    private int count;

    ModTexts(String owner) {
        this.owner = owner;
    }

    int add(int amount) {
        count += amount;
        return count;
    }

    String label() {
        return owner + ": " + count;
    }

    public static void main(String[] args) {
        for (String text : TEXTS) {
            System.out.println(text);
        }
    }
}
