// One text shown by two methods: a translation limited to one of them must reach that method's
// loads alone, and the other method must go on showing the text as it is.
public class CookingPot {
    public static void main(String[] args) {
        render();
        describe();
    }

    static void render() {
        System.out.println("Cooktime: ");
    }

    static void describe() {
        System.out.println("Cooktime: ");
    }
}
