// Shows "Start" to the player and finds its method Start by the same text: a translation of the text
// must reach the first and never the second.
public class RepointStart {
    public void Start() {}

    public static void main(String[] args) throws Exception {
        System.out.println("Start");
        System.out.println(new RepointStart().getClass().getMethod("Start").getName());
    }
}
