import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;
import java.util.List;

// What a mod built for Java 17 holds beside its texts: records, a sealed interface and its permitted
// classes, nest members, lambdas and method references, generic signatures, type and parameter
// annotations, and the names of method parameters. Running the class prints its texts one a line.
public class Shapes {
    @Retention(RetentionPolicy.RUNTIME)
    @Target({ElementType.TYPE_USE, ElementType.PARAMETER})
    @interface Tag {
        String value();
    }

    sealed interface Shape permits Circle, Square {
    }

    record Circle(@Tag("radius in blocks") double radius) implements Shape {
    }

    record Square(long side) implements Shape {
    }

    static String describe(@Tag("the shape to describe") Shape shape) {
        if (shape instanceof Circle c) {
            return "Circle of radius " + c.radius();
        }
        if (shape instanceof Square s) {
            return "Square of side " + s.side();
        }
        return "Unknown shape";
    }

    static <T extends @Tag("bounded") Shape> T first(List<T> shapes) throws IllegalStateException {
        if (shapes.isEmpty()) {
            throw new IllegalStateException("No shapes at all");
        }
        return shapes.get(0);
    }

    public static void main(String[] args) {
        List<@Tag("listed") Shape> shapes = List.of(new Circle(2.5), new Square(3));
        shapes.forEach(shape -> System.out.println(describe(shape)));
        System.out.println(first(shapes));
        Runnable done = Shapes::finished;
        done.run();
    }

    private static void finished() {
        System.out.println("All shapes described");
    }
}
