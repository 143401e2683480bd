package net.minecraft.util.text;

public interface ITextComponent {
    // appendText(String)
    ITextComponent func_150258_a(String text);
}
