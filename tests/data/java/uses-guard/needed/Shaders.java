// A shader loader of the mod's own: what it does with the source is not read from its caller's class.
public class Shaders {
    static void compile(String[] lines) {
        System.out.println(lines.length + " lines");
    }
}
