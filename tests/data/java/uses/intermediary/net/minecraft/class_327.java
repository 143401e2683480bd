package net.minecraft;

// TextRenderer
public class class_327 {
    // getWidth(String)
    public int method_1727(String text) {
        return 0;
    }
}
