package net.minecraft.client.gui;

public class FontRenderer {
    // drawString(String, int, int, int)
    public int func_78276_b(String text, int x, int y, int color) {
        return 0;
    }

    // getStringWidth(String)
    public int func_78256_a(String text) {
        return 0;
    }
}
