package net.minecraft;

// DrawContext
public class class_332 {
    // drawTextWithShadow(TextRenderer, String, int, int, int)
    public int method_25303(class_327 renderer, String text, int x, int y, int color) {
        return 0;
    }

    // drawCenteredTextWithShadow(TextRenderer, String, int, int, int)
    public void method_25300(class_327 renderer, String text, int x, int y, int color) {}

    // drawText(TextRenderer, Text, int, int, int, boolean)
    public int method_51439(class_327 renderer, class_2561 text, int x, int y, int color, boolean shadow) {
        return 0;
    }
}
