package net.minecraft.util.text;

public class TextComponentString implements ITextComponent {
    public TextComponentString(String text) {}

    @Override
    public ITextComponent func_150258_a(String text) {
        return this;
    }
}
