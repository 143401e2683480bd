package net.minecraft;

// Screen
public abstract class class_437 {
    protected class_327 field_22793;

    protected class_437(class_2561 title) {}

    // render
    public void method_25394(class_332 context, int mouseX, int mouseY, float delta) {}
}
