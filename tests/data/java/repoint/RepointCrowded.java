// A class whose constant pool holds more than 256 entries, so a String constant appended to it has
// an index over 255: the display load of "Start" has to become an ldc_w, in front of a tableswitch
// and a lookupswitch whose padding changes, and the frames after it move.
public class RepointCrowded {
    public static void Start() {}

    static String first(int kind) throws Exception {
        System.out.println("Start");
        switch (kind) {
        case 0:
            return RepointCrowded.class.getMethod("Start").getName();
        case 1:
            return "one";
        case 2:
            return "two";
        default:
            break;
        }
        if (kind > 10)
            System.out.println("Start");
        switch (kind) {
        case -50:
            return "minus fifty";
        case 5000:
            return "five thousand";
        default:
            return "other";
        }
    }

    static final String[] METALS = {
        "Iron Ingot 0", "Gold Ingot 0", "Copper Ingot 0", "Tin Ingot 0", "Silver Ingot 0",
        "Lead Ingot 0", "Nickel Ingot 0", "Zinc Ingot 0", "Steel Ingot 0", "Bronze Ingot 0",
        "Iron Ingot 1", "Gold Ingot 1", "Copper Ingot 1", "Tin Ingot 1", "Silver Ingot 1",
        "Lead Ingot 1", "Nickel Ingot 1", "Zinc Ingot 1", "Steel Ingot 1", "Bronze Ingot 1",
        "Iron Ingot 2", "Gold Ingot 2", "Copper Ingot 2", "Tin Ingot 2", "Silver Ingot 2",
        "Lead Ingot 2", "Nickel Ingot 2", "Zinc Ingot 2", "Steel Ingot 2", "Bronze Ingot 2",
        "Iron Ingot 3", "Gold Ingot 3", "Copper Ingot 3", "Tin Ingot 3", "Silver Ingot 3",
        "Lead Ingot 3", "Nickel Ingot 3", "Zinc Ingot 3", "Steel Ingot 3", "Bronze Ingot 3",
        "Iron Ingot 4", "Gold Ingot 4", "Copper Ingot 4", "Tin Ingot 4", "Silver Ingot 4",
        "Lead Ingot 4", "Nickel Ingot 4", "Zinc Ingot 4", "Steel Ingot 4", "Bronze Ingot 4",
        "Iron Ingot 5", "Gold Ingot 5", "Copper Ingot 5", "Tin Ingot 5", "Silver Ingot 5",
        "Lead Ingot 5", "Nickel Ingot 5", "Zinc Ingot 5", "Steel Ingot 5", "Bronze Ingot 5",
        "Iron Ingot 6", "Gold Ingot 6", "Copper Ingot 6", "Tin Ingot 6", "Silver Ingot 6",
        "Lead Ingot 6", "Nickel Ingot 6", "Zinc Ingot 6", "Steel Ingot 6", "Bronze Ingot 6",
        "Iron Ingot 7", "Gold Ingot 7", "Copper Ingot 7", "Tin Ingot 7", "Silver Ingot 7",
        "Lead Ingot 7", "Nickel Ingot 7", "Zinc Ingot 7", "Steel Ingot 7", "Bronze Ingot 7",
        "Iron Ingot 8", "Gold Ingot 8", "Copper Ingot 8", "Tin Ingot 8", "Silver Ingot 8",
        "Lead Ingot 8", "Nickel Ingot 8", "Zinc Ingot 8", "Steel Ingot 8", "Bronze Ingot 8",
        "Iron Ingot 9", "Gold Ingot 9", "Copper Ingot 9", "Tin Ingot 9", "Silver Ingot 9",
        "Lead Ingot 9", "Nickel Ingot 9", "Zinc Ingot 9", "Steel Ingot 9", "Bronze Ingot 9",
        "Iron Ingot 10", "Gold Ingot 10", "Copper Ingot 10", "Tin Ingot 10", "Silver Ingot 10",
        "Lead Ingot 10", "Nickel Ingot 10", "Zinc Ingot 10", "Steel Ingot 10", "Bronze Ingot 10",
        "Iron Ingot 11", "Gold Ingot 11", "Copper Ingot 11", "Tin Ingot 11", "Silver Ingot 11",
        "Lead Ingot 11", "Nickel Ingot 11", "Zinc Ingot 11", "Steel Ingot 11", "Bronze Ingot 11",
        "Iron Ingot 12", "Gold Ingot 12", "Copper Ingot 12", "Tin Ingot 12", "Silver Ingot 12",
        "Lead Ingot 12", "Nickel Ingot 12", "Zinc Ingot 12", "Steel Ingot 12", "Bronze Ingot 12",
        "Iron Ingot 13", "Gold Ingot 13", "Copper Ingot 13", "Tin Ingot 13", "Silver Ingot 13",
        "Lead Ingot 13", "Nickel Ingot 13", "Zinc Ingot 13", "Steel Ingot 13", "Bronze Ingot 13",
    };

    public static void main(String[] args) throws Exception {
        for (int kind : new int[] {0, 1, 2, 3, 11, -50, 5000})
            System.out.println(first(kind));
        System.out.println(METALS.length + " " + METALS[METALS.length - 1]);
    }
}
