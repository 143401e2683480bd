package mod.example;

// What a screen can show about a thing; the default text is shown when a thing says nothing.
public interface Describable {
    String describe();

    default String title() {
        return "Unnamed thing";
    }
}
