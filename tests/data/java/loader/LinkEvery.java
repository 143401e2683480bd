// Loads and links, without initialising, every class named in the file given on the command line, one
// name a line, so that the JVM verifies each one while none of them runs. Prints a line for each class
// that failed and then how many linked; ends with status 1 when any class failed.
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

public class LinkEvery {
    public static void main(String[] args) throws Exception {
        int linked = 0, failed = 0;
        ClassLoader loader = ClassLoader.getSystemClassLoader();
        for (String name : Files.readAllLines(Paths.get(args[0]), StandardCharsets.UTF_8)) {
            if (name.isEmpty())
                continue;
            try {
                // Reflecting on the methods links the class, and linking verifies it.
                Class.forName(name, false, loader).getDeclaredMethods();
                linked++;
            } catch (Throwable t) {
                failed++;
                System.out.println("failed " + name + ": " + t);
            }
        }
        System.out.println("linked " + linked);
        System.exit(failed == 0 ? 0 : 1);
    }
}
