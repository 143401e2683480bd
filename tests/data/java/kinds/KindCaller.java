// Reaches the members of KindTexts by their names, as the other classes of a mod do: a call the JVM
// links by the method's name and descriptor, and reflection. Prints what it got, one value a line.
public class KindCaller {
    public static void main(String[] args) throws Exception {
        System.out.println(KindTexts.Start());
        System.out.println(KindTexts.class.getMethod("Start").invoke(null));
        System.out.println(KindTexts.class.getField("Energy").get(null));
        System.out.println(
            KindTexts.class.getField("Energy").getAnnotation(KindTexts.Comment.class).comment());
    }
}
