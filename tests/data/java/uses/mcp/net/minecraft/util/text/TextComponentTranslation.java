package net.minecraft.util.text;

public class TextComponentTranslation implements ITextComponent {
    public TextComponentTranslation(String key, Object... arguments) {}

    @Override
    public ITextComponent func_150258_a(String text) {
        return this;
    }
}
