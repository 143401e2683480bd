// Loads, links and initialises every class named on the command line, so that the JVM verifies each
// one, and reads its members as reflection does. Prints one line a class; ends with status 1 when any
// class failed.
public class LoadEvery {
    public static void main(String[] args) {
        int failed = 0;
        for (String name : args) {
            try {
                Class<?> c = Class.forName(name, true, LoadEvery.class.getClassLoader());
                c.getDeclaredMethods();
                c.getDeclaredFields();
                c.getDeclaredConstructors();
                c.getAnnotations();
                System.out.println("ok " + name);
            } catch (Throwable t) {
                failed++;
                System.out.println("failed " + name + ": " + t);
            }
        }
        System.exit(failed == 0 ? 0 : 1);
    }
}
