package net.minecraft.client.gui;

public class GuiScreen extends Gui {
    // fontRenderer
    protected FontRenderer field_146289_q;

    // drawScreen
    public void func_73863_a(int mouseX, int mouseY, float partialTicks) {}
}
